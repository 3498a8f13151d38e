#pragma once

#include <QString>

#include <optional>

class SettingsStore;

namespace WebKey {
inline const QString Enabled = QStringLiteral("Web/Enabled");
inline const QString Address = QStringLiteral("Web/Address");
inline const QString Port = QStringLiteral("Web/Port");
inline const QString AccessKey = QStringLiteral("Web/AccessKey");
} // namespace WebKey

// The web view's settings, section "Web" of the settings store.
struct WebViewSettings
{
    static constexpr quint16 DefaultPort = 8080;

    bool enabled = false;
    QString address = QStringLiteral("127.0.0.1");
    quint16 port = DefaultPort;
    QString accessKey;

    static WebViewSettings read(const SettingsStore &store);
    // The address, port and key of another section ("Hub/Address", ...) that serves the page.
    static WebViewSettings readServer(const SettingsStore &store, const QString &section,
                                      quint16 defaultPort);
    void write(SettingsStore &store) const;

    bool isLoopback() const;
    // Why the server must not start with these settings, if it must not.
    std::optional<QString> refusal() const;
    // The address a display opens, with the key when there is one.
    QString link() const;
};

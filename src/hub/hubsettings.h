#pragma once

#include "station/settingsstore.h"
#include "webview/webviewsettings.h"

#include <QString>

#include <chrono>
#include <optional>

namespace HubKey {
inline const QString Connection = QStringLiteral("Hub/Connection");
inline const QString SilentAfter = QStringLiteral("Hub/SilentAfter");
} // namespace HubKey

// The hub's settings, section "Hub" of the settings store: the libpq connection to the central
// database (a role of corvalo_reader), how long a station may go unheard before it counts as
// silent, and where the hub serves its page ("Hub/Address", "Hub/Port", "Hub/AccessKey", as
// the web view's own).
struct HubSettings
{
    static constexpr quint16 DefaultPort = 8090;
    static constexpr std::chrono::seconds DefaultSilentAfter{60};

    QString connection;
    std::chrono::seconds silentAfter = DefaultSilentAfter;
    WebViewSettings web;
    // The stored values that could not be used, of these and of whatever the store read
    // before, with what is used instead.
    QList<UnusableSetting> unusable;

    static HubSettings read(const SettingsStore &store);
    // Why the hub must not start with these settings, if it must not.
    std::optional<QString> refusal() const;
};

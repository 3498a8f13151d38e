#pragma once

#include <QString>

#include <chrono>
#include <optional>

class SettingsStore;

namespace CentralKey {
inline const QString Enabled = QStringLiteral("Central/Enabled");
inline const QString Connection = QStringLiteral("Central/Connection");
inline const QString Station = QStringLiteral("Central/Station");
inline const QString MaxBacklogAge = QStringLiteral("Central/MaxBacklogAge");
inline const QString HeartbeatInterval = QStringLiteral("Central/HeartbeatInterval");
} // namespace CentralKey

// The central link's settings, section "Central" of the settings store: whether the station
// forwards its records, the libpq connection string ("host=... dbname=..." or
// "service=NAME") and the name the station's rows carry there.
struct CentralSettings
{
    static constexpr std::chrono::seconds DefaultMaxBacklogAge{600};
    static constexpr std::chrono::seconds DefaultHeartbeatInterval{15};

    bool enabled = false;
    QString connection;
    QString station; // empty: the host name
    std::chrono::seconds maxBacklogAge = DefaultMaxBacklogAge;
    // How often the station tells the central server it is alive, and how its receiver is.
    std::chrono::seconds heartbeatInterval = DefaultHeartbeatInterval;

    static CentralSettings read(const SettingsStore &store);
    void write(SettingsStore &store) const;

    // The name the station's rows carry: the setting, or this computer's host name.
    QString stationName() const;
    // Why the link must not run with these settings, if it must not.
    std::optional<QString> refusal() const;

    // Whether a connection string carries a password, which Corvalo never keeps.
    static bool holdsPassword(const QString &connection);
};

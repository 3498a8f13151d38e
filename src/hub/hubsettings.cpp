/*
 * Reads the hub's section of the settings store and decides whether the hub may start with it.
 * read() trims the connection, bounds the silence time, and keeps the store's unusable values for
 * exec to log. refusal() gives the first reason not to start, in a fixed order of checks.
 */
#include "hubsettings.h"

#include "central/centralsettings.h"
#include "station/settingsstore.h"

HubSettings HubSettings::read(const SettingsStore &store)
{
    HubSettings settings;
    settings.connection = store.text(HubKey::Connection).trimmed();
    settings.silentAfter = std::chrono::seconds(
        store.numberIn(HubKey::SilentAfter, qint32(DefaultSilentAfter.count()), 1, 86400));
    settings.web = WebViewSettings::readServer(store, QStringLiteral("Hub"), DefaultPort);
    // This is read last so it includes anything the reads above found unusable.
    settings.unusable = store.unusableValues();
    return settings;
}

std::optional<QString> HubSettings::refusal() const
{
    // The password check comes before the empty check, and the web settings are checked only after
    // both.
    if (CentralSettings::holdsPassword(connection))
        return QStringLiteral("The hub's connection holds a password, and Corvalo keeps no "
                              "passwords in its settings: put it in ~/.pgpass or in the service "
                              "file.");
    if (connection.isEmpty())
        return QStringLiteral("The hub has no connection to the central database: give it as "
                              "Connection in the section [Hub] of the settings file.");
    if (const auto refusal = web.refusal())
        return *refusal + QStringLiteral(" For the hub: Address, Port and AccessKey in the section "
                                         "[Hub] of the settings file.");
    return std::nullopt;
}

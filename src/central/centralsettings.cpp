/*
 * Reads and writes the Central section of the settings store, and decides whether those settings
 * let the link run. read() starts from the defaults and lets the store replace each of them.
 * write() stores only enabled, connection and station, so the backlog age and heartbeat interval
 * are never written here. refusal() is the gate CentralLinkCheck::run consults before it opens
 * anything.
 */
#include "centralsettings.h"

#include "station/settingsstore.h"

#include <QRegularExpression>
#include <QSysInfo>

CentralSettings CentralSettings::read(const SettingsStore &store)
{
    CentralSettings settings;
    settings.enabled = store.flag(CentralKey::Enabled, settings.enabled);
    // Trimmed so that surrounding whitespace neither hides an empty connection from refusal() nor
    // becomes part of the station's name.
    settings.connection = store.text(CentralKey::Connection).trimmed();
    settings.station = store.text(CentralKey::Station).trimmed();
    settings.maxBacklogAge = std::chrono::seconds(
        store.seconds(CentralKey::MaxBacklogAge, qint32(DefaultMaxBacklogAge.count())));
    // Passed bounds of 1 to 3600 seconds, with 15 as the default.
    settings.heartbeatInterval = std::chrono::seconds(store.numberIn(
        CentralKey::HeartbeatInterval, qint32(DefaultHeartbeatInterval.count()), 1, 3600));
    return settings;
}

void CentralSettings::write(SettingsStore &store) const
{
    // Stored as the text 1 or 0, for read() to take back through flag().
    store.setText(CentralKey::Enabled, enabled ? QStringLiteral("1") : QStringLiteral("0"));
    store.setText(CentralKey::Connection, connection);
    store.setText(CentralKey::Station, station);
}

QString CentralSettings::stationName() const
{
    // Because an empty setting falls back to the host name, refusal() objects to the name only
    // when the host name is empty too.
    return station.isEmpty() ? QSysInfo::machineHostName() : station;
}

std::optional<QString> CentralSettings::refusal() const
{
    // The password test comes first. A URI holding a password is therefore told to drop the
    // password, not only to stop being an address.
    if (holdsPassword(connection))
        return QStringLiteral("The central connection holds a password, and Corvalo keeps no "
                              "passwords in its settings: take it out of the connection and "
                              "put it in ~/.pgpass or in the service file.");
    static const QRegularExpression uri(QStringLiteral("^postgres(ql)?://"),
                                        QRegularExpression::CaseInsensitiveOption);
    if (uri.match(connection).hasMatch())
        return QStringLiteral("Give the central connection as keywords (\"host=... "
                              "dbname=...\") or as \"service=NAME\", not as an address.");
    if (connection.isEmpty())
        return QStringLiteral("No central connection is set: give it in Settings, Central.");
    if (stationName().isEmpty())
        return QStringLiteral("The station has no name for the central server: give one in "
                              "Settings, Central.");
    return std::nullopt;
}

bool CentralSettings::holdsPassword(const QString &connection)
{
    // The keyword form ("password = x") and the URI forms ("postgresql://user:x@host",
    // "?password=x").
    static const QRegularExpression keyword(QStringLiteral("(^|[\\s?&;])password\\s*="),
                                            QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression userInfo(QStringLiteral("^postgres(ql)?://[^/@]*:[^/@]*@"),
                                             QRegularExpression::CaseInsensitiveOption);
    return keyword.match(connection).hasMatch() || userInfo.match(connection).hasMatch();
}

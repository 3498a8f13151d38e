/*
 * Builds the hub's health report as JSON for monitoring, with one object per station, the central
 * database's state, and an overall flag. The overall flag is true only while the central database
 * is up and every station is healthy. Times are written as UTC ISO 8601, and a missing time
 * becomes JSON null.
 */
#include "hubhealth.h"

#include <QJsonArray>

#include <algorithm>

QString HubStationHealth::state() const
{
    // Silence takes precedence, so a silent station reads "silent" even when its receiver is open.
    return silent ? QStringLiteral("silent") : receiverState;
}

bool HubHealth::healthy() const
{
    // all_of over an empty list is true, so a reachable central database with no stations counts
    // as healthy.
    return centralUp && std::all_of(stations.cbegin(), stations.cend(),
                                    [](const HubStationHealth &s) { return s.healthy(); });
}

QJsonObject HubHealth::json() const
{
    QJsonArray list;
    for (const HubStationHealth &station : stations)
        list.append(QJsonObject{
            {QStringLiteral("name"), station.name},
            {QStringLiteral("state"), station.state()},
            {QStringLiteral("receiver"), station.receiverState},
            {QStringLiteral("silent"), station.silent},
            {QStringLiteral("unheardSeconds"), station.unheardSeconds},
            {QStringLiteral("lastMessage"),
             station.lastMessage ? QJsonValue(station.lastMessage->toUTC().toString(Qt::ISODate))
                                 : QJsonValue()},
            {QStringLiteral("version"), station.version},
            {QStringLiteral("healthy"), station.healthy()},
        });
    return QJsonObject{
        {QStringLiteral("healthy"), healthy()},
        {QStringLiteral("central"),
         QJsonObject{
             {QStringLiteral("state"), centralUp ? QStringLiteral("up") : QStringLiteral("down")},
             {QStringLiteral("lostSince"),
              centralLostSince ? QJsonValue(centralLostSince->toUTC().toString(Qt::ISODate))
                               : QJsonValue()},
             {QStringLiteral("problem"), centralProblem},
         }},
        {QStringLiteral("stations"), list},
        {QStringLiteral("version"), version},
    };
}

#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

// A ward's station as the hub's /api/health tells it.
struct HubStationHealth
{
    QString name;
    QString receiverState; // "open", "lost", "closed"; empty before its first heartbeat
    bool silent = false;   // not heard from for longer than the hub allows
    qint64 unheardSeconds = 0;
    std::optional<QDateTime> lastMessage;
    QString version;

    bool healthy() const { return !silent && receiverState != u"lost"; }
    // "silent", else the receiver's state.
    QString state() const;
};

// What a monitoring system asks of the hub: whether it reads the central database, and how
// every ward's station is.
struct HubHealth
{
    bool centralUp = false;
    std::optional<QDateTime> centralLostSince;
    QString centralProblem;
    QList<HubStationHealth> stations;
    QString version;

    // Unhealthy while the database cannot be read or any station is silent or has lost its
    // receiver.
    bool healthy() const;
    QJsonObject json() const;
};

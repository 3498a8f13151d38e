#pragma once

#include <QDateTime>
#include <QList>
#include <QMetaType>
#include <QString>

#include <map>
#include <optional>
#include <utility>

// A call of some ward as the central database holds it.
struct SiteCall
{
    QString station;
    qint64 transId = 0;
    QString number;
    QString name;
    QString code; // "NN" or "NA"
    QDateTime start;
    std::optional<QDateTime> end;
    QDateTime endSeen; // when the hub learnt of its end, which it is shown finished from
};

// A ward's station as its heartbeats and records tell it.
struct SiteStation
{
    QString name;
    QString receiverState; // "open", "lost", "closed"; empty before its first heartbeat
    std::optional<QDateTime> lastMessage;
    QString version;
    std::optional<QDateTime> runningSince; // since when its program runs
    QDateTime lastHeard;                   // its last heartbeat or record, on the server's clock
    // Since then, on the server's clock, less the time the hub could not read: a station is
    // not silent for beats the hub could not have seen.
    qint64 unheardSeconds = 0;
};

// The site as the hub last read it, handed whole from the reader's thread to the viewers'.
struct SiteSnapshot
{
    using CallKey = std::pair<QString, qint64>; // station, TransID

    std::map<CallKey, SiteCall> calls;
    QList<SiteStation> stations;
    bool up = false;
    std::optional<QDateTime> lostSince;
    QString problem; // why it cannot read, while it cannot
};

#pragma once

#include <QDateTime>
#include <QString>

#include <array>
#include <optional>
#include <vector>

// A call's row as the station holds it; times as stored, "yyyy-MM-dd HH:mm:ss".
struct ForwardedCall
{
    qint64 transId = 0;
    QString callPointCode;
    QString callPoint;
    QString callCode;
    QString callStart;
    std::optional<QString> callEnd; // none while the call is open
};

struct ForwardedAudit
{
    qint64 rowId = 0;
    QString action;
    QString timeDateStamp;
};

struct ForwardedPoint
{
    qint64 id = 0;
    bool removed = false; // the call point is gone from the directory
    QString value;
    QString displayValue;
    int callPointType = 1;
    std::array<bool, 6> zones{};
};

// What one central transaction carries: the current rows of the outbox's entries up to
// `lastSeq`, and a stretch of older rows made before the station forwarded (the backfill).
struct ForwardBatch
{
    qint64 lastSeq = 0; // 0: no outbox entry
    std::vector<ForwardedCall> calls;
    std::vector<ForwardedAudit> audit;
    std::vector<ForwardedPoint> points;
    // Where the backfill stands once this batch is in; none where it did not move.
    std::optional<qint64> backfilledCalls;
    std::optional<qint64> backfilledAudit;

    bool isEmpty() const
    {
        return lastSeq == 0 && calls.empty() && audit.empty() && points.empty() &&
               !backfilledCalls && !backfilledAudit;
    }
};

// What a station's heartbeat tells the central server about it.
struct StationBeat
{
    QString receiverState;                // "open", "lost" or "closed"
    std::optional<QDateTime> lastMessage; // none before the receiver sent anything
    QString version;
    QDateTime runningSince; // calls open from before were left so by an earlier run
};

#pragma once

#include "station/waitingstate.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>

#include <optional>

// One call as the web view shows it.
struct WebCall
{
    QString number;
    QString name;
    QString code; // "NN" or "NA"
    QDateTime start;
    std::optional<QDateTime> end; // set once the call is finished
    WaitingState state = WaitingState::Waiting;

    bool operator==(const WebCall &) const = default;
};

// The link to the central database, when the station forwards to one.
struct WebCentralHealth
{
    QString state; // "connecting", "up" or "down"
    QString station;
    qint64 backlog = 0; // records waiting to be sent
    std::optional<qint64> oldestUnsentAgeSeconds;
    QString problem; // while down: why
    bool healthy = true;
};

// What a monitoring system asks of the station.
struct WebHealth
{
    QString receiverState; // "open", "closed" or "lost"
    QString receiverDevice;
    std::optional<qint64> lastMessageAgeSeconds;
    bool databaseWritable = false;
    qint64 heldWrites = 0;
    QString databaseProblem;
    std::optional<qint64> freeDiskMB;
    bool lowDisk = false;
    QString version;
    std::optional<WebCentralHealth> central;

    bool healthy() const
    {
        return receiverState == u"open" && databaseWritable && heldWrites == 0 &&
               databaseProblem.isEmpty() && !lowDisk && (!central || central->healthy);
    }
};

struct WebCounts
{
    qint64 standard = 0;
    qint64 assist = 0;

    bool operator==(const WebCounts &) const = default;
};

// What a page shows at one moment.
struct WebState
{
    QDateTime now;
    QList<WebCall> assist;
    QList<WebCall> normal;
    std::optional<WebCounts> counts;
};

// The station as the web view sees it: read-only, and a signal when the calls change or one
// of them passes a waiting threshold.
class StationView : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    virtual QDateTime now() const = 0;
    // Assist calls, oldest first.
    virtual QList<WebCall> assistCalls() const = 0;
    // Normal calls, oldest first.
    virtual QList<WebCall> normalCalls() const = 0;
    // Calls finished today; nothing when the database cannot be read.
    virtual std::optional<WebCounts> todaysCounts() const = 0;
    virtual WebHealth health() const = 0;

    WebState state() const { return {now(), assistCalls(), normalCalls(), todaysCounts()}; }

Q_SIGNALS:
    void changed();
};

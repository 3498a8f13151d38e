#pragma once

#include "base/runtimesettings.h"
#include "dailycounts.h"
#include "intake/porterror.h"
#include "waitingstate.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QObject>
#include <QString>

#include <optional>
#include <vector>

struct clsQueueItem;
class StationEngine;

// A call as its viewers see it: a value, so that it can cross from the thread the calls are
// taken on to the threads that show them.
struct LiveCall
{
    QString number;
    QString name; // the name, or the number of a call point the directory does not name
    QString code; // "NN" or "NA"
    QDateTime start;
    std::optional<QDateTime> end; // set once the call is finished

    static LiveCall of(const clsQueueItem &item);

    bool operator==(const LiveCall &) const = default;
};

// How the call path is doing, as the health of the station is told.
struct EngineHealth
{
    enum class Receiver { Closed, Open, Lost };

    Receiver receiver = Receiver::Closed;
    bool portTried = false; // the port's first open was tried: until then "closed" says nothing
    QString device;
    QString line; // "4800,e,8,1"
    qint64 heldWrites = 0;
    bool databaseWritable = false;
    QString databaseProblem; // the file gone, say
    std::optional<qint64> freeDiskMB;
    bool lowDisk = false;
};

// "open", "lost" or "closed", as the health report and the central heartbeat say it.
QString receiverStateName(EngineHealth::Receiver receiver);

// The station as the windows and the web view read it: the live calls, the day's figures, the
// health and the settings, kept change by change from what the engine announces, on the
// viewers' own thread. Reading it never reaches into the objects the calls are taken with.
class StationState : public QObject
{
    Q_OBJECT

public:
    // `settings` hold until the station reads its own.
    explicit StationState(const RuntimeSettings &settings, QObject *parent = nullptr);

    // Follows the engine's announcements of calls, counts and health, queued in their order
    // from its thread.
    void follow(const StationEngine &engine);

    int count(CallPointCodeType type) const { return int(m_calls[type].size()); }
    const LiveCall &call(CallPointCodeType type, int index) const
    {
        return m_calls[type][size_t(index)];
    }
    // The waiting state of a call at `now`, by the thresholds of the settings last taken.
    WaitingState state(CallPointCodeType type, int index, const QDateTime &now) const;

    const RuntimeSettings &settings() const { return m_settings; }
    const std::optional<DailyCallCounts> &counts() const { return m_counts; }
    int lateCount() const { return m_lateCount; }
    const EngineHealth &health() const { return m_health; }
    // Since the receiver last sent anything; nothing before it has.
    std::optional<qint64> secondsSinceLastMessage() const;

    void add(CallPointCodeType type, int index, const LiveCall &call);
    void end(CallPointCodeType type, int index, const QDateTime &end);
    void remove(CallPointCodeType type, int index);
    void takeSettings(const RuntimeSettings &settings);
    void takeCounts(const DailyCallCounts &counts);
    void takeLateCount(int count);
    void takeHealth(const EngineHealth &health);
    void messageReceived();
    // A call passed a waiting threshold: its state changed though the call did not.
    void passThreshold();

Q_SIGNALS:
    void callAdded(CallPointCodeType type, int index);
    void callEnded(CallPointCodeType type, int index);
    void callLeaving(CallPointCodeType type, int index);
    void callRemoved(CallPointCodeType type, int index);
    void countsChanged(const DailyCallCounts &counts);
    void lateCountChanged(int count);
    // The receiver opened, was lost or closed, or its port was tried for the first time.
    void receiverChanged();
    void thresholdPassed();
    // A call was added, ended or left, a threshold was passed or the counts changed.
    void changed();

private:
    PerQueue<std::vector<LiveCall>> m_calls;
    RuntimeSettings m_settings;
    std::optional<DailyCallCounts> m_counts;
    int m_lateCount = 0;
    EngineHealth m_health;
    QElapsedTimer m_sinceLastMessage;
};

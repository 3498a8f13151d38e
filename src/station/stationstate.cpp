/*
 * Keeps, on the viewers' thread, a copy of the live calls, the day's counts and the health, built
 * only from what the engine announces. Each slot changes one part and then emits its own signal,
 * plus changed() for those who only repaint. The index in each announcement is a position in the
 * engine's list for that queue. Because the announcements arrive queued and in order, each insert
 * and erase here repeats the engine's own, and indexes keep pointing at the same calls.
 */
#include "stationstate.h"

#include "intake/clsqueueitems.h"
#include "stationengine.h"

LiveCall LiveCall::of(const clsQueueItem &item)
{
    // The end stays empty while the item is open, so `state` can tell a finished call from a
    // waiting one.
    LiveCall call{item.CallPoint, item.shownName(), item.CallCode, item.CallStart, std::nullopt};
    if (!item.isOpen())
        call.end = item.CallEnd;
    return call;
}

StationState::StationState(const RuntimeSettings &settings, QObject *parent)
    : QObject(parent), m_settings(settings)
{}

void StationState::follow(const StationEngine &engine)
{
    // Queued, so each slot runs on this object's thread in the order the engine emitted. add, end
    // and remove depend on that order for their indexes to be right.
    constexpr auto queued = Qt::QueuedConnection;
    connect(&engine, &StationEngine::callAdded, this, &StationState::add, queued);
    connect(&engine, &StationEngine::callEnded, this, &StationState::end, queued);
    connect(&engine, &StationEngine::callRemoved, this, &StationState::remove, queued);
    connect(&engine, &StationEngine::countsChanged, this, &StationState::takeCounts, queued);
    connect(&engine, &StationEngine::lateCountChanged, this, &StationState::takeLateCount, queued);
    connect(&engine, &StationEngine::thresholdPassed, this, &StationState::passThreshold, queued);
    connect(&engine, &StationEngine::healthChanged, this, &StationState::takeHealth, queued);
    connect(&engine, &StationEngine::messageReceived, this, &StationState::messageReceived, queued);
}

WaitingState StationState::state(CallPointCodeType type, int index, const QDateTime &now) const
{
    // A finished call is Finished however long it waited. Otherwise the wait runs from start to
    // now: a call started at 10:00:00 and read at 10:02:30 gives 150 seconds.
    const LiveCall &live = call(type, index);
    if (live.end)
        return WaitingState::Finished;
    return WaitingThresholds::forQueue(m_settings, type).stateAfter(live.start.secsTo(now));
}

std::optional<qint64> StationState::secondsSinceLastMessage() const
{
    // Invalid until the first message. Milliseconds are truncated to whole seconds: 2999 ms reads
    // as 2.
    if (!m_sinceLastMessage.isValid())
        return std::nullopt;
    return m_sinceLastMessage.elapsed() / 1000;
}

void StationState::add(CallPointCodeType type, int index, const LiveCall &call)
{
    // `index` may be anything from 0 to the queue's count; the calls from there on move up by one,
    // as they did in the engine.
    std::vector<LiveCall> &calls = m_calls[type];
    calls.insert(calls.begin() + index, call);
    Q_EMIT callAdded(type, index);
    Q_EMIT changed();
}

void StationState::end(CallPointCodeType type, int index, const QDateTime &end)
{
    // The index must name a call that is already here; nothing checks it.
    m_calls[type][size_t(index)].end = end;
    Q_EMIT callEnded(type, index);
    Q_EMIT changed();
}

void StationState::remove(CallPointCodeType type, int index)
{
    // Emitted before the erase, so listeners can still read the call at `index`. callRemoved
    // follows once it is gone.
    Q_EMIT callLeaving(type, index);
    std::vector<LiveCall> &calls = m_calls[type];
    calls.erase(calls.begin() + index);
    Q_EMIT callRemoved(type, index);
    Q_EMIT changed();
}

void StationState::takeSettings(const RuntimeSettings &settings)
{
    // Sends no signal; `state` uses the new thresholds from its next call on.
    m_settings = settings;
}

void StationState::takeCounts(const DailyCallCounts &counts)
{
    m_counts = counts;
    Q_EMIT countsChanged(counts);
    Q_EMIT changed();
}

void StationState::takeLateCount(int count)
{
    m_lateCount = count;
    Q_EMIT lateCountChanged(count);
}

void StationState::takeHealth(const EngineHealth &health)
{
    // Only a change of the receiver or of portTried is announced. Disk and database fields are
    // replaced without a signal.
    const bool receiverChanged =
        health.receiver != m_health.receiver || health.portTried != m_health.portTried;
    m_health = health;
    if (receiverChanged)
        Q_EMIT this->receiverChanged();
}

void StationState::messageReceived()
{
    m_sinceLastMessage.start();
}

void StationState::passThreshold()
{
    Q_EMIT thresholdPassed();
    Q_EMIT changed();
}

QString receiverStateName(EngineHealth::Receiver receiver)
{
    // Closed leaves the switch, and so does any value outside the enum; both end up as "closed".
    switch (receiver) {
    case EngineHealth::Receiver::Open:
        return QStringLiteral("open");
    case EngineHealth::Receiver::Lost:
        return QStringLiteral("lost");
    case EngineHealth::Receiver::Closed:
        break;
    }
    return QStringLiteral("closed");
}

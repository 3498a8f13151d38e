/*
 * Mirrors the intake queue's calls into plain per-queue lists that views can read. LiveCallFeed
 * turns the queue's add, end and remove signals into signals that carry the call's data, read from
 * the queue when each signal arrives. LiveCalls follows a feed and applies each change at the same
 * queue type and index, so its lists match the queue only when every signal is followed from the
 * queue's start. It also holds the latest settings, daily counts, late count and engine health,
 * and times the gap since the last message.
 */
#include "livecalls.h"

#include "intake/clsqueueitems.h"

namespace {

LiveCall liveCall(const clsQueueItem &item)
{
    // The end stays empty while the call is open, and state reads an empty end as still waiting.
    LiveCall call{item.CallPoint, item.shownName(), item.CallCode, item.CallStart, std::nullopt};
    if (!item.isOpen())
        call.end = item.CallEnd;
    return call;
}

} // namespace

LiveCallFeed::LiveCallFeed(const clsQueueItems &queue, QObject *parent) : QObject(parent)
{
    connect(&queue, &clsQueueItems::CallAdded, this, [this, &queue](int type, qint32 index) {
        Q_EMIT added(type, index, liveCall(queue.Items(type, index)));
    });
    connect(&queue, &clsQueueItems::CallEnded, this, [this, &queue](int type, qint32 index) {
        // Only the end time crosses; the call's other fields were sent when it was added.
        Q_EMIT ended(type, index, queue.Items(type, index).CallEnd);
    });
    connect(&queue, &clsQueueItems::CallRemoved, this, &LiveCallFeed::removed);
}

LiveCalls::LiveCalls(QObject *parent) : QObject(parent) {}

void LiveCalls::follow(const LiveCallFeed &feed)
{
    connect(&feed, &LiveCallFeed::added, this, &LiveCalls::add);
    connect(&feed, &LiveCallFeed::ended, this, &LiveCalls::end);
    connect(&feed, &LiveCallFeed::removed, this, &LiveCalls::remove);
}

WaitingState LiveCalls::state(int type, int index, const QDateTime &now) const
{
    const LiveCall &live = call(type, index);
    if (live.end)
        return WaitingState::Finished;
    // A call that started 90 seconds before now is placed by stateAfter(90), under that queue
    // type's thresholds.
    return WaitingThresholds::forQueue(m_settings, type).stateAfter(live.start.secsTo(now));
}

std::optional<qint64> LiveCalls::secondsSinceLastMessage() const
{
    if (!m_sinceLastMessage.isValid())
        return std::nullopt;
    // The gap is cut to whole seconds: 1999 ms gives 1.
    return m_sinceLastMessage.elapsed() / 1000;
}

void LiveCalls::add(int type, int index, const LiveCall &call)
{
    std::vector<LiveCall> &calls = m_calls[size_t(type)];
    // The index must lie between 0 and the list's size; the call goes before the one at that
    // position.
    calls.insert(calls.begin() + index, call);
    Q_EMIT callAdded(type, index);
    Q_EMIT changed();
}

void LiveCalls::end(int type, int index, const QDateTime &end)
{
    m_calls[size_t(type)][size_t(index)].end = end;
    Q_EMIT callEnded(type, index);
    Q_EMIT changed();
}

void LiveCalls::remove(int type, int index)
{
    // Told before the erase, so listeners can still read the call that leaves.
    Q_EMIT callLeaving(type, index);
    std::vector<LiveCall> &calls = m_calls[size_t(type)];
    calls.erase(calls.begin() + index);
    Q_EMIT callRemoved(type, index);
    Q_EMIT changed();
}

void LiveCalls::takeSettings(const RuntimeSettings &settings)
{
    m_settings = settings;
}

void LiveCalls::takeCounts(const DailyCallCounts &counts)
{
    m_counts = counts;
    Q_EMIT countsChanged(counts);
    Q_EMIT changed();
}

void LiveCalls::takeLateCount(int count)
{
    m_lateCount = count;
    Q_EMIT lateCountChanged(count);
}

void LiveCalls::takeHealth(const EngineHealth &health)
{
    // Only the receiver state and the port tried raise the signal; the other health fields are
    // taken in silently.
    const bool receiverChanged =
        health.receiver != m_health.receiver || health.portTried != m_health.portTried;
    m_health = health;
    if (receiverChanged)
        Q_EMIT this->receiverChanged();
}

void LiveCalls::messageReceived()
{
    m_sinceLastMessage.start();
}

void LiveCalls::passThreshold()
{
    Q_EMIT thresholdPassed();
    Q_EMIT changed();
}

QString receiverStateName(EngineHealth::Receiver receiver)
{
    switch (receiver) {
    case EngineHealth::Receiver::Open:
        return QStringLiteral("open");
    case EngineHealth::Receiver::Lost:
        return QStringLiteral("lost");
    case EngineHealth::Receiver::Closed:
        // Closed, and any value outside the listed ones, fall through to "closed".
        break;
    }
    return QStringLiteral("closed");
}

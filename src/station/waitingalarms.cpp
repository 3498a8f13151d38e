/*
 * Each timer tick compares every open call's wait at this check with its wait at the check before.
 * A state or sound count that rose in between is a crossing, and each crossing is seen once. Late
 * calls are kept by number, so lateCount can drop at once when a call ends or leaves.
 */
#include "waitingalarms.h"

#include "base/clock.h"
#include "intake/clsqueueitems.h"
#include "intake/soundplayer.h"

WaitingAlarms::WaitingAlarms(const clsQueueItems &queue, const RuntimeSettings &settings,
                             const Clock &clock, SoundPlayer &sounds, QObject *parent)
    : QObject(parent), m_queue(queue), m_settings(settings), m_clock(clock), m_sounds(sounds),
      m_lastCheck(clock.now())
{
    // Each tick calls `check`.
    m_timer.setInterval(CheckInterval);
    connect(&m_timer, &QTimer::timeout, this, &WaitingAlarms::check);
    // Both signals run `forget` so that a late call stops being counted before the next tick.
    connect(&queue, &clsQueueItems::CallEnded, this, &WaitingAlarms::forget);
    connect(&queue, &clsQueueItems::CallLeaving, this, &WaitingAlarms::forget);
}

void WaitingAlarms::start()
{
    // Resets the previous check to now, so the first tick measures about one interval. Thresholds
    // a call passed before `start` count as passed already and do not sound.
    m_lastCheck = m_clock.now();
    m_timer.start();
}

void WaitingAlarms::check()
{
    const QDateTime now = m_clock.now();
    // Local start times are turned into epoch seconds once per call: with hundreds of calls
    // open, converting each of them against two times would be most of the check's work.
    const qint64 nowSeconds = now.toSecsSinceEpoch();
    const qint64 lastSeconds = m_lastCheck.toSecsSinceEpoch();
    QSet<QString> late;
    bool passed = false;
    bool newlyEscalated = false;
    for (const CallPointCodeType type : {clsQueueItems::AssistQueue, clsQueueItems::NormalQueue}) {
        const WaitingThresholds thresholds = WaitingThresholds::forQueue(m_settings, type);
        bool soundDue = false;
        for (qint32 i = 0; i < m_queue.Count(type); ++i) {
            const clsQueueItem &call = m_queue.Items(type, i);
            if (!call.isOpen())
                continue;
            const qint64 start = call.CallStart.toSecsSinceEpoch();
            // `before` is the wait at the last check. A call started at 10:00:00, checked at
            // 10:00:59 and again at 10:01:00 gives 59 and 60, so a 60-second threshold is crossed
            // on exactly one check.
            const qint64 before = lastSeconds - start;
            const qint64 waited = nowSeconds - start;
            const WaitingState state = thresholds.stateAfter(waited);
            const WaitingState earlier = thresholds.stateAfter(before);
            if (state != WaitingState::Waiting)
                late.insert(call.CallPoint);
            // Any change counts as passed; only a change into Escalated counts as newly escalated.
            if (state != earlier) {
                passed = true;
                newlyEscalated = newlyEscalated || state == WaitingState::Escalated;
            }
            // A rise in the count of sounds due between the two waits rings. soundDue is per
            // queue, so several calls of one type ring once per check.
            if (thresholds.soundsAfter(waited) > thresholds.soundsAfter(before))
                soundDue = true;
        }
        if (soundDue)
            m_sounds.play(type == clsQueueItems::AssistQueue ? SoundPlayer::AssistCallSound
                                                             : SoundPlayer::NormalCallSound);
    }
    m_lastCheck = now;
    // Only the size is compared: if one late call replaces another in the same check, nothing is
    // emitted.
    const bool countChanged = late.size() != m_late.size();
    m_late = std::move(late);
    if (countChanged)
        Q_EMIT lateCountChanged(lateCount());
    if (passed)
        Q_EMIT thresholdPassed();
    if (newlyEscalated)
        Q_EMIT escalated();
}

WaitingState WaitingAlarms::state(CallPointCodeType queueType, const clsQueueItem &call,
                                  const QDateTime &now) const
{
    return waitingState(call, WaitingThresholds::forQueue(m_settings, queueType), now);
}

void WaitingAlarms::forget(CallPointCodeType queueType, qint32 index)
{
    // Reads the call at `index`, so the item must still be in the queue when CallEnded or
    // CallLeaving arrives.
    if (m_late.remove(m_queue.Items(queueType, index).CallPoint))
        Q_EMIT lateCountChanged(lateCount());
}

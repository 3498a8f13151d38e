/*
 * Every CheckInterval it walks the open calls of the assist and normal queues. For each call it
 * compares the state and sound count at the previous check with those now, so only changes since
 * the last tick act. A queue's sound plays at most once a check, however many of its calls are
 * due. The count of late calls is signalled only when it changes, and escalated() fires once for a
 * check in which any call first reached the escalated state.
 */
#include "waitingalarms.h"

#include "intake/clsqueueitems.h"
#include "intake/soundplayer.h"
#include "shell/clock.h"
#include "waitingstate.h"

WaitingAlarms::WaitingAlarms(const clsQueueItems &queue, const RuntimeSettings &settings,
                             const Clock &clock, SoundPlayer &sounds, QObject *parent)
    : QObject(parent), m_queue(queue), m_settings(settings), m_clock(clock), m_sounds(sounds),
      m_lastCheck(clock.now())
{
    m_timer.setInterval(CheckInterval);
    connect(&m_timer, &QTimer::timeout, this, &WaitingAlarms::check);
}

void WaitingAlarms::start()
{
    // Reset here so that waiting done before start() is not taken as crossings on the first tick.
    m_lastCheck = m_clock.now();
    m_timer.start();
}

void WaitingAlarms::check()
{
    const QDateTime now = m_clock.now();
    int late = 0;
    bool newlyEscalated = false;
    for (const int type : {clsQueueItems::AssistQueue, clsQueueItems::NormalQueue}) {
        const WaitingThresholds thresholds = WaitingThresholds::forQueue(m_settings, type);
        bool soundDue = false;
        for (qint32 i = 0; i < m_queue.Count(type); ++i) {
            const clsQueueItem &call = m_queue.Items(type, i);
            if (!call.isOpen())
                continue;
            const qint64 before = waitedSeconds(call, m_lastCheck);
            const qint64 waited = waitedSeconds(call, now);
            const WaitingState state = thresholds.stateAfter(waited);
            if (state != WaitingState::Waiting)
                ++late;
            if (state == WaitingState::Escalated &&
                thresholds.stateAfter(before) != WaitingState::Escalated)
                newlyEscalated = true;
            if (thresholds.soundsAfter(waited) > thresholds.soundsAfter(before))
                soundDue = true;
        }
        if (soundDue)
            m_sounds.play(type == clsQueueItems::AssistQueue ? SoundPlayer::AssistCallSound
                                                             : SoundPlayer::NormalCallSound);
    }
    m_lastCheck = now;
    if (late != m_lateCount) {
        m_lateCount = late;
        Q_EMIT lateCountChanged(late);
    }
    if (newlyEscalated)
        Q_EMIT escalated();
}

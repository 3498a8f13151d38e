#pragma once

#include "waitingstate.h"

#include <QDateTime>
#include <QObject>
#include <QSet>
#include <QTimer>

class Clock;
class SoundPlayer;
class clsQueueItems;
struct RuntimeSettings;

// Watches the open calls once a second: a call past a threshold sounds its call type's sound
// every ten seconds until it ends, and a call that passes its escalate threshold is
// announced. Several calls of one type due in the same second sound once. A late call that
// ends or leaves is no longer counted from that moment.
class WaitingAlarms : public QObject
{
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds CheckInterval{1000};

    WaitingAlarms(const clsQueueItems &queue, const RuntimeSettings &settings, const Clock &clock,
                  SoundPlayer &sounds, QObject *parent = nullptr);

    // Checks once a second from now on.
    void start();
    // Looks at every open call as of the clock's time.
    void check();

    // Open calls past a threshold at the last check, less those ended since.
    int lateCount() const { return int(m_late.size()); }
    // A call of that queue (clsQueueItems::AssistQueue or NormalQueue) as of `now`.
    WaitingState state(CallPointCodeType queueType, const clsQueueItem &call,
                       const QDateTime &now) const;

Q_SIGNALS:
    // At least one call passed its escalate threshold since the check before.
    void escalated();
    // At least one call passed a threshold since the check before: its state changed.
    void thresholdPassed();
    void lateCountChanged(int count);

private:
    void forget(CallPointCodeType queueType, qint32 index);

    const clsQueueItems &m_queue;
    const RuntimeSettings &m_settings;
    const Clock &m_clock;
    SoundPlayer &m_sounds;
    QDateTime m_lastCheck;
    // The numbers of the late calls; a number is in one queue at most.
    QSet<QString> m_late;
    QTimer m_timer{this};
};

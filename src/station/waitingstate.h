#pragma once

#include "intake/callpointcodetype.h"

#include <QDateTime>

struct RuntimeSettings;
struct clsQueueItem;

// How long a call has waited, seen against its call type's thresholds.
enum class WaitingState { Waiting, Reminder, Escalated, Finished };

// The two thresholds of one call type, in seconds; zero turns a step off.
struct WaitingThresholds
{
    // A reminder sounds every this many seconds while a call stays past a threshold.
    static constexpr qint64 RepeatSeconds = 10;

    qint64 reminderAfter = 0;
    qint64 escalateAfter = 0;

    // The thresholds of a queue (clsQueueItems::AssistQueue or NormalQueue).
    static WaitingThresholds forQueue(const RuntimeSettings &settings, CallPointCodeType queueType);

    WaitingState stateAfter(qint64 waitedSeconds) const;
    // How many reminder sounds are due by then: one at the first threshold passed, one more
    // every RepeatSeconds after it.
    qint64 soundsAfter(qint64 waitedSeconds) const;

private:
    // The first threshold that is on, or 0 when both are off.
    qint64 firstThreshold() const;
};

// The state of a queued call at `now`; a finished call stays finished.
WaitingState waitingState(const clsQueueItem &call, const WaitingThresholds &thresholds,
                          const QDateTime &now);

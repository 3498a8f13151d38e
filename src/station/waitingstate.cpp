/*
 * Turns how long a call has waited into a WaitingState and a count of reminder sounds. forQueue
 * picks the two thresholds of the call's queue from the settings, stateAfter and soundsAfter read
 * them, and waitingState applies them to a queued call at a given time.
 */
#include "waitingstate.h"

#include "base/runtimesettings.h"
#include "intake/callpointcodetype.h"
#include "intake/clsqueueitem.h"

#include <algorithm>

WaitingThresholds WaitingThresholds::forQueue(const RuntimeSettings &settings,
                                              CallPointCodeType queueType)
{
    if (queueType == CallPointCodeType::AssistQueue)
        return {settings.AssistReminderAfter, settings.AssistEscalateAfter};
    return {settings.NormalReminderAfter, settings.NormalEscalateAfter};
}

WaitingState WaitingThresholds::stateAfter(qint64 waitedSeconds) const
{
    // Escalation is tested first, so a wait past both thresholds is Escalated.
    if (escalateAfter > 0 && waitedSeconds >= escalateAfter)
        return WaitingState::Escalated;
    if (reminderAfter > 0 && waitedSeconds >= reminderAfter)
        return WaitingState::Reminder;
    return WaitingState::Waiting;
}

qint64 WaitingThresholds::soundsAfter(qint64 waitedSeconds) const
{
    const qint64 first = firstThreshold();
    if (first == 0 || waitedSeconds < first)
        return 0;
    // With reminderAfter 60 and 85 seconds waited: (85 - 60) / 10 + 1 = 3 sounds.
    return (waitedSeconds - first) / RepeatSeconds + 1;
}

qint64 WaitingThresholds::firstThreshold() const
{
    if (reminderAfter > 0 && escalateAfter > 0)
        return std::min(reminderAfter, escalateAfter);
    // With one threshold off, max returns the other, or 0 when both are off.
    return std::max(reminderAfter, escalateAfter);
}

WaitingState waitingState(const clsQueueItem &call, const WaitingThresholds &thresholds,
                          const QDateTime &now)
{
    if (!call.isOpen())
        return WaitingState::Finished;
    return thresholds.stateAfter(call.CallStart.secsTo(now));
}

#pragma once

#include <QStringList>

#include <chrono>
#include <limits>

// The operating settings every part of the station reads; filled from the settings store
// at start-up and again after each save in the settings window.
struct RuntimeSettings
{
    // The longest period a timer can hold, in whole seconds (its milliseconds are an int).
    static constexpr qint32 LongestSeconds = std::numeric_limits<int>::max() / 1000;

    qint32 AutoRemoveCall = 1;      // seconds
    qint32 StatusRefreshTime = 2;   // seconds
    qint32 CalculateCallLength = 1; // seconds
    qint16 Port = 1;                // receiver COM port number
    qint16 CommPortRodar = 0;       // zone display COM port number, 0 = none
    bool AlertSound = true;
    bool NormalSound = false;
    bool DebugMode = false; // from the command line only
    qint16 WriteDisplaySleepMS = 20;
    // How long an open call waits before it is reminded of and escalated, in seconds per
    // call type; zero turns that step off.
    qint32 NormalReminderAfter = 120;
    qint32 NormalEscalateAfter = 300;
    qint32 AssistReminderAfter = 30;
    qint32 AssistEscalateAfter = 120;
    // Below this much free space on the database's disk, in megabytes, the station warns.
    qint32 LowDiskWarningMB = 200;

    // Intervals of the main window's timers; zero stops a timer.
    std::chrono::milliseconds clearMessageInterval() const { return seconds(StatusRefreshTime); }
    std::chrono::milliseconds callLengthsInterval() const { return seconds(CalculateCallLength); }
    std::chrono::milliseconds cleanQueueInterval() const
    {
        return AutoRemoveCall == 0 ? std::chrono::seconds(1) : seconds(AutoRemoveCall);
    }
    static constexpr std::chrono::milliseconds PollInterval{1000};
    static constexpr std::chrono::milliseconds CalcCallsInterval{60000};

private:
    static std::chrono::milliseconds seconds(qint32 value)
    {
        return std::chrono::seconds(qBound(0, value, LongestSeconds));
    }
};

// Any argument containing "-d" or "/d", in any case, turns the debug mode on.
bool commandLineSetsDebugMode(const QStringList &arguments);

#pragma once

#include <QString>

// How the program ends, so that a service manager or a script can tell a stop from a failure.
enum class ExitCode {
    Stopped = 0,     // closed, or told to end by a signal
    StartFailed = 1, // start-up could not bring the station up
    Usage = 2,       // the command line cannot be used
    NoDesktop = 3,   // there is no display to show the window on
};

// Writes why the program ends to standard error, where a service manager or a script sees
// it; the boxes of a desktop say the same to whoever sits in front of it.
void tellStandardError(const QString &title, const QString &text);

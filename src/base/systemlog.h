#pragma once

#include <QString>

// Lines for the system log of a station without a window: on standard error, each with the
// syslog priority in front ("<3>"), which journald reads as the line's level.
namespace SystemLog {

enum class Priority { Error = 3, Warning = 4, Info = 6 };

void write(Priority priority, const QString &text);

} // namespace SystemLog

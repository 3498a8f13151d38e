#pragma once

#include <QStringList>

// corvalo-report: one report from a database, written as PDF and/or CSV.
namespace ReportCommand {

enum ExitCode { Success = 0, UsageError = 1, DatabaseError = 2, ReportError = 3 };

// The arguments include the program's name; messages go to standard output and error.
int run(const QStringList &arguments);

} // namespace ReportCommand

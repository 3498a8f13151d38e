#pragma once

#include <QStringList>

// Builds a database file from an SQL script. The file appears only once it is complete and
// an existing file is never replaced.
bool createDatabaseFromScript(const QString &path, const QString &scriptPath, QString *error);
// The same from several scripts run in order, as one.
bool createDatabaseFromScripts(const QString &path, const QStringList &scriptPaths, QString *error);

// The script of an empty station database, built into the program.
inline constexpr auto BuiltInSchema = ":/data/Corvalo.sql";

#pragma once

#include <QString>

// Builds a database file from an SQL script. The file appears only once it is complete and
// an existing file is never replaced.
bool createDatabaseFromScript(const QString &path, const QString &scriptPath, QString *error);

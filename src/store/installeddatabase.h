#pragma once

#include <QStringList>

// Makes an empty database at `path` from the schema built into the program, then runs each of
// `extraScripts` (SQL files: a demonstration ward, say) on it. The file appears only once it
// is complete and an existing file is never replaced.
bool createDatabase(const QString &path, QString *error, const QStringList &extraScripts = {});

#pragma once

// A new station database in a temporary folder, for the benchmarks; any failure ends the run.
#include "store/database.h"
#include "store/installeddatabase.h"

#include <QSqlDatabase>
#include <QTemporaryDir>

namespace Bench {

inline QString createDatabase(const QTemporaryDir &dir)
{
    const QString path = Database::filePath(dir.path());
    QString error;
    if (!createDatabaseFromScript(path, QStringLiteral(CORVALO_DATABASE_SCRIPT), &error))
        qFatal("%s", qPrintable(error));
    return path;
}

inline QSqlDatabase openDatabase(const QString &path)
{
    QSqlDatabase conn = QSqlDatabase::addDatabase(QLatin1String(Database::DriverName));
    if (!Database::OpenDatabaseConnection(conn, path))
        qFatal("cannot open %s", qPrintable(path));
    return conn;
}

} // namespace Bench

/*
 * Builds a new database under a temporary ".partial" name on a connection of its own, running
 * every migration and then any extra scripts, and moves it to its real path only once all of that
 * succeeded. On any failure the partial file is removed, so a half-built database never appears at
 * the path.
 */
#include "installeddatabase.h"

#include "database.h"
#include "schema.h"

#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QUuid>

namespace {

bool build(const QString &path, const QStringList &extraScripts, QString *error)
{
    // A name no other connection has, so building never disturbs a connection already open in the
    // program.
    QSqlDatabase conn = QSqlDatabase::addDatabase(QLatin1String(Database::DriverName),
                                                  QUuid::createUuid().toString());
    const QString name = conn.connectionName();
    conn.setDatabaseName(path);
    bool built = conn.open();
    if (!built && error)
        *error = conn.lastError().text();
    // From version 0 to Current runs every migration.
    built = built && Schema::migrate(conn, 0, Schema::Current, error);
    for (const QString &script : extraScripts)
        built = built && Schema::runScript(conn, script, error);
    conn.close();
    // The handle is let go before removeDatabase, which expects no QSqlDatabase still using the
    // connection.
    conn = QSqlDatabase();
    QSqlDatabase::removeDatabase(name);
    return built;
}

} // namespace

bool createDatabase(const QString &path, QString *error, const QStringList &extraScripts)
{
    if (QFileInfo::exists(path)) {
        if (error)
            *error = QStringLiteral("%1 exists already").arg(path);
        return false;
    }
    const QString partial = path + QStringLiteral(".partial");
    // A leftover from an earlier failed build is cleared first, so the build starts from an empty
    // file.
    QFile::remove(partial);
    if (!build(partial, extraScripts, error)) {
        QFile::remove(partial);
        return false;
    }
    // QFile::rename does not overwrite, so a file that appeared at the path meanwhile stays as it
    // was and this fails.
    if (!QFile::rename(partial, path)) {
        if (error)
            *error = QStringLiteral("cannot create %1").arg(path);
        QFile::remove(partial);
        return false;
    }
    return true;
}

#include "database.h"

#include "schema.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QUrl>

#include <optional>

namespace Database {

namespace {

// Without this the driver would quietly create an empty file for a missing database.
QString existingFileUri(const QString &path)
{
    return QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()).toString() +
           QStringLiteral("?mode=rw");
}

bool configure(QSqlDatabase &conn)
{
    QSqlQuery query(conn);
    // WAL with full sync: a recorded call is on disk once its statement returns, and readers
    // (reports, backups) do not block the recording of calls.
    return query.exec(QStringLiteral("PRAGMA journal_mode=WAL")) &&
           query.exec(QStringLiteral("PRAGMA synchronous=FULL")) &&
           query.exec(QStringLiteral("SELECT count(*) FROM sqlite_master")) && query.next();
}

enum Step { ReadVersion = 3, AddZoneColumns = 4 };

SchemaUpgrade failed(Step step)
{
    return {SchemaUpgrade::Outcome::Failed, step};
}

// A file of the first program may have no Settings table: it is one of version 1.
void addMissingSettings(QSqlDatabase &conn)
{
    QSqlQuery query(conn);
    if (query.exec(QStringLiteral("SELECT DatabaseVersion FROM Settings")))
        return;
    query.finish();
    // A failure shows in the read of the version.
    if (query.exec(QStringLiteral("CREATE TABLE Settings (DatabaseVersion INTEGER)")))
        query.exec(QStringLiteral("INSERT INTO Settings VALUES (1)"));
}

// The stored version: nothing when there is none to read; 0 when it is no version this
// program knows (empty, or written by a later one).
std::optional<int> storedVersion(QSqlDatabase &conn)
{
    QSqlQuery query(conn);
    if (!query.exec(QStringLiteral("SELECT DatabaseVersion FROM Settings LIMIT 1")) ||
        !query.next())
        return std::nullopt;
    bool numeric = false;
    const qlonglong version = query.value(0).toLongLong(&numeric);
    return numeric && version >= 1 && version <= Schema::Current ? int(version) : 0;
}

} // namespace

QString filePath(const QString &folder)
{
    return QDir(folder).filePath(QLatin1String(FileName));
}

QString connectionFilePath(const QSqlDatabase &conn)
{
    // The connection names the file by the address existingFileUri made of it.
    const QString name = conn.databaseName();
    const QUrl address(name);
    return address.isLocalFile() ? address.toLocalFile() : name;
}

bool OpenDatabaseConnection(QSqlDatabase &conn, const QString &path)
{
    conn.setConnectOptions(QStringLiteral("QSQLITE_OPEN_URI;QSQLITE_BUSY_TIMEOUT=100"));
    conn.setDatabaseName(existingFileUri(path));
    return ensureOpen(conn);
}

bool ensureOpen(QSqlDatabase &conn)
{
    if (conn.isOpen())
        return true;
    if (conn.open() && configure(conn))
        return true;
    conn.close();
    return false;
}

QString SchemaUpgrade::message() const
{
    switch (outcome) {
    case Outcome::Current:
        return {};
    case Outcome::Updated:
        return QStringLiteral("The Corvalo Database has been updated. Please restart Corvalo now.");
    case Outcome::Failed:
        return QStringLiteral(
                   "There was an error attempting to Update the Database Schema on line: ") +
               QString::number(failedStep);
    }
    return {};
}

SchemaUpgrade UpdateDatabaseSchema(QSqlDatabase &conn)
{
    addMissingSettings(conn);
    const std::optional<int> version = storedVersion(conn);
    if (!version)
        return failed(ReadVersion);
    if (*version != Schema::Tables) {
        BringUpToDate(conn);
        return {};
    }
    if (!Schema::migrate(conn, Schema::Tables, Schema::ZoneNames))
        return failed(AddZoneColumns);
    Schema::migrate(conn, Schema::ZoneNames, Schema::Current);
    return {SchemaUpgrade::Outcome::Updated};
}

bool BringUpToDate(QSqlDatabase &conn, QString *error)
{
    const std::optional<int> version = storedVersion(conn);
    if (!version) {
        if (error)
            *error = QStringLiteral("the database has no version to read");
        return false;
    }
    // The first program's files wait for the station, which tells of their upgrade.
    if (*version < Schema::ZoneNames)
        return true;
    return Schema::migrate(conn, *version, Schema::Current, error);
}

bool hasCallOffsets(QSqlDatabase &conn)
{
    QSqlQuery query(conn);
    return query.exec(QStringLiteral("SELECT count(*) FROM pragma_table_info('CallTransactions') "
                                     "WHERE name IN ('CallStartOffset', 'CallEndOffset')")) &&
           query.next() && query.value(0).toInt() == 2;
}

} // namespace Database

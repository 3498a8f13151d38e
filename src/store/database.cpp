#include "database.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QUrl>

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

enum Step { ReadVersion = 3, AddZoneColumns = 4, NameZones = 5, WriteVersion = 6 };

SchemaUpgrade failed(Step step)
{
    return {SchemaUpgrade::Outcome::Failed, step};
}

// Jet adds the six columns in one statement; here they go in one transaction, so a failure
// leaves none of them behind.
bool addZoneColumns(QSqlDatabase &conn)
{
    if (!conn.transaction())
        return false;
    QSqlQuery query(conn);
    for (int zone = 1; zone <= 6; ++zone) {
        if (!query.exec(
                QStringLiteral("ALTER TABLE [Settings] ADD [Zone%1] varchar(25)").arg(zone))) {
            conn.rollback();
            return false;
        }
    }
    return conn.commit();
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
    CreateMissingIndexes(conn); // without them the station is only slower
    AddCallOffsets(conn);       // without them calls are written without their offsets
    AddMissingQuickPicks(conn); // without them the reports offer fewer ranges
    CreateCentralOutbox(conn);  // without it the central link makes it when it starts
    {
        QSqlQuery probe(conn);
        if (!probe.exec(QStringLiteral("SELECT [DatabaseVersion] FROM [Settings]"))) {
            probe.finish();
            CreateSettingsTable(conn); // a failure shows in the next read
        }
    }

    qint64 rowId = 0;
    QVariant version;
    {
        QSqlQuery read(conn);
        if (!read.exec(QStringLiteral("SELECT rowid, [DatabaseVersion] FROM [Settings] LIMIT 1")) ||
            !read.next())
            return failed(ReadVersion);
        rowId = read.value(0).toLongLong();
        version = read.value(1);
    }

    bool numeric = false;
    const bool isVersion1 = !version.isNull() && version.toLongLong(&numeric) == 1 && numeric;
    if (!isVersion1)
        return {};

    if (!addZoneColumns(conn))
        return failed(AddZoneColumns);
    QSqlQuery query(conn);
    if (!query.exec(
            QStringLiteral("UPDATE [Settings] SET [Zone1]='Z1', [Zone2]='Z2', [Zone3]='Z3', "
                           "[Zone4]='Z4', [Zone5]='Z5', [Zone6]='Z6'")))
        return failed(NameZones);
    query.prepare(QStringLiteral("UPDATE [Settings] SET [DatabaseVersion] = 2 WHERE rowid = ?"));
    query.addBindValue(rowId);
    if (!query.exec())
        return failed(WriteVersion);
    return {SchemaUpgrade::Outcome::Updated};
}

bool CreateMissingIndexes(QSqlDatabase &conn)
{
    static const char *const indexes[] = {
        "CREATE INDEX IF NOT EXISTS CallTransactionsByEnd ON CallTransactions (CallEnd, CallCode)",
        "CREATE INDEX IF NOT EXISTS CallTransactionsByStart ON CallTransactions (CallStart)",
        "CREATE INDEX IF NOT EXISTS CallTransactionsByPoint ON CallTransactions "
        "(CallPointCode, CallStart)",
        "CREATE INDEX IF NOT EXISTS AppActivityByTime ON AppActivity (TimeDateStamp)",
        "CREATE INDEX IF NOT EXISTS CallPointsByValue ON CallPoints ([Value])"};
    QSqlQuery query(conn);
    bool made = true;
    for (const char *index : indexes)
        made = query.exec(QLatin1String(index)) && made;
    return made;
}

bool AddCallOffsets(QSqlDatabase &conn)
{
    if (hasCallOffsets(conn))
        return true;
    if (!conn.transaction())
        return false;
    QSqlQuery query(conn);
    for (const char *column : {"CallStartOffset", "CallEndOffset"}) {
        if (!query.exec(QStringLiteral("ALTER TABLE CallTransactions ADD %1 INTEGER")
                            .arg(QLatin1String(column)))) {
            conn.rollback();
            return false;
        }
    }
    return conn.commit();
}

bool hasCallOffsets(QSqlDatabase &conn)
{
    QSqlQuery query(conn);
    return query.exec(QStringLiteral("SELECT count(*) FROM pragma_table_info('CallTransactions') "
                                     "WHERE name IN ('CallStartOffset', 'CallEndOffset')")) &&
           query.next() && query.value(0).toInt() == 2;
}

bool AddMissingQuickPicks(QSqlDatabase &conn)
{
    struct Pick
    {
        int value;
        int code;
        const char *description;
    };
    // As data/Corvalo.sql ships them: a whole day or days, by code.
    static const Pick picks[] = {{1, 3, "Yesterday"}, {1, 4, "Last Week"}, {1, 5, "Last Month"}};
    if (!conn.transaction())
        return false;
    QSqlQuery query(conn);
    query.prepare(QStringLiteral(
        "INSERT INTO QuickPicks (QuickPickValue, QuickPickCode, QuickPickTimeFrom, "
        "QuickPickTimeTo, QuickPickDescription, QuickPickEnabled, QuickPickBuiltIn) "
        "SELECT ?, ?, '1899-12-30 00:00:00', '1899-12-30 23:59:59', ?, 1, 1 WHERE NOT EXISTS "
        "(SELECT 1 FROM QuickPicks WHERE QuickPickDescription = ? COLLATE NOCASE)"));
    for (const Pick &pick : picks) {
        query.addBindValue(pick.value);
        query.addBindValue(pick.code);
        query.addBindValue(QLatin1String(pick.description));
        query.addBindValue(QLatin1String(pick.description));
        if (!query.exec()) {
            conn.rollback();
            return false;
        }
    }
    return conn.commit();
}

bool CreateCentralOutbox(QSqlDatabase &conn)
{
    // Source: C a call (TransID), A an audit entry (rowid), P a call point (ID). Queued is
    // when the change was made, in seconds since 1970, for the age of what waits.
    static const char *const statements[] = {
        "CREATE TABLE IF NOT EXISTS CentralOutbox (Seq INTEGER PRIMARY KEY AUTOINCREMENT, "
        "Source TEXT NOT NULL, RowKey INTEGER NOT NULL, Queued INTEGER NOT NULL DEFAULT "
        "(unixepoch()))",
        "CREATE TABLE IF NOT EXISTS CentralForwarding (Since DATETIME)",
        "CREATE TRIGGER IF NOT EXISTS CentralCallAdded AFTER INSERT ON CallTransactions "
        "WHEN EXISTS (SELECT 1 FROM CentralForwarding) BEGIN "
        "INSERT INTO CentralOutbox (Source, RowKey) VALUES ('C', NEW.TransID); END",
        "CREATE TRIGGER IF NOT EXISTS CentralCallChanged AFTER UPDATE ON CallTransactions "
        "WHEN EXISTS (SELECT 1 FROM CentralForwarding) BEGIN "
        "INSERT INTO CentralOutbox (Source, RowKey) VALUES ('C', NEW.TransID); END",
        "CREATE TRIGGER IF NOT EXISTS CentralAuditAdded AFTER INSERT ON AppActivity "
        "WHEN EXISTS (SELECT 1 FROM CentralForwarding) BEGIN "
        "INSERT INTO CentralOutbox (Source, RowKey) VALUES ('A', NEW.rowid); END",
        "CREATE TRIGGER IF NOT EXISTS CentralPointAdded AFTER INSERT ON CallPoints "
        "WHEN EXISTS (SELECT 1 FROM CentralForwarding) BEGIN "
        "INSERT INTO CentralOutbox (Source, RowKey) VALUES ('P', NEW.ID); END",
        "CREATE TRIGGER IF NOT EXISTS CentralPointChanged AFTER UPDATE ON CallPoints "
        "WHEN EXISTS (SELECT 1 FROM CentralForwarding) BEGIN "
        "INSERT INTO CentralOutbox (Source, RowKey) VALUES ('P', NEW.ID); END",
        "CREATE TRIGGER IF NOT EXISTS CentralPointRemoved AFTER DELETE ON CallPoints "
        "WHEN EXISTS (SELECT 1 FROM CentralForwarding) BEGIN "
        "INSERT INTO CentralOutbox (Source, RowKey) VALUES ('P', OLD.ID); END",
    };
    if (!conn.transaction())
        return false;
    QSqlQuery query(conn);
    for (const char *statement : statements) {
        if (!query.exec(QLatin1String(statement))) {
            conn.rollback();
            return false;
        }
    }
    return conn.commit();
}

bool CreateSettingsTable(QSqlDatabase &conn)
{
    QSqlQuery query(conn);
    return query.exec(QStringLiteral("CREATE TABLE [Settings] ([DatabaseVersion] INTEGER)")) &&
           query.exec(QStringLiteral("INSERT INTO Settings (DatabaseVersion)  VALUES (1)"));
}

} // namespace Database

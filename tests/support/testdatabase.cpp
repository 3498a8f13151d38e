/*
 * Makes each test's database file and reaches it in two ways: through the fixture's own named
 * connection, opened in the constructor and closed in the destructor, and through short-lived
 * connections that the static helpers open for one call and remove again. Every connection gets a
 * fresh UUID as its name, so no two collide in Qt's process-wide list of connections. A failure on
 * the fixture's own connection, or in createFile, ends the whole run, while rowsIn, executeIn and
 * addCallPoint let failures pass quietly.
 */
#include "testdatabase.h"

#include "store/database.h"
#include "store/heldwritefile.h"
#include "store/heldwritejournal.h"
#include "store/installeddatabase.h"

#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>
#include <QUuid>

namespace {

QString uniqueName()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

QList<QVariantList> allRows(QSqlQuery &query)
{
    QList<QVariantList> result;
    // Columns come out in the order the query selects them, so row.value(0) is the first selected
    // column.
    while (query.next()) {
        QVariantList row;
        for (int i = 0; i < query.record().count(); ++i)
            row.append(query.value(i));
        result.append(row);
    }
    return result;
}

} // namespace

TestDatabase::TestDatabase() : m_name(uniqueName())
{
    // The file must exist with its schema before the connection opens it.
    createFile(path());
    m_conn = QSqlDatabase::addDatabase(QLatin1String(Database::DriverName), m_name);
    if (!Database::OpenDatabaseConnection(m_conn, path()))
        qFatal("cannot open the test database: %s", qPrintable(m_conn.lastError().text()));
}

TestDatabase::~TestDatabase()
{
    // The handle is closed and dropped before removeDatabase, since Qt warns when a connection is
    // removed while a QSqlDatabase still refers to it.
    m_conn.close();
    m_conn = QSqlDatabase();
    QSqlDatabase::removeDatabase(m_name);
    // Connections handed out by otherConnection are closed here too, so a test should let go of
    // its copies before the fixture is destroyed.
    for (const QString &name : std::as_const(m_others)) {
        QSqlDatabase::database(name, false).close();
        QSqlDatabase::removeDatabase(name);
    }
}

QString TestDatabase::path() const
{
    return Database::filePath(m_dir.path());
}

QSqlDatabase TestDatabase::otherConnection()
{
    const QString name = uniqueName();
    m_others.append(name);
    QSqlDatabase other = QSqlDatabase::addDatabase(QLatin1String(Database::DriverName), name);
    other.setDatabaseName(path());
    // This connection is opened with the file name alone, not through OpenDatabaseConnection.
    if (!other.open())
        qFatal("cannot open a second connection");
    return other;
}

QList<QVariantList> TestDatabase::rows(const QString &sql)
{
    QSqlQuery query(m_conn);
    if (!query.exec(sql))
        qFatal("query failed: %s: %s", qPrintable(sql), qPrintable(query.lastError().text()));
    return allRows(query);
}

QList<QVariantList> TestDatabase::rowsIn(const QString &path, const QString &sql)
{
    // A missing file gives an empty list, just as a failed open or query does, so a caller cannot
    // tell these cases apart.
    if (!QFileInfo::exists(path))
        return {};
    const QString name = uniqueName();
    QList<QVariantList> result;
    {
        QSqlDatabase conn = QSqlDatabase::addDatabase(QLatin1String(Database::DriverName), name);
        conn.setDatabaseName(path);
        // Opened read-only, so the query can neither change the file nor create it.
        conn.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        if (conn.open()) {
            QSqlQuery query(conn);
            if (query.exec(sql))
                result = allRows(query);
        }
    }
    QSqlDatabase::removeDatabase(name);
    return result;
}

QStringList TestDatabase::auditIn(const QString &path)
{
    QStringList actions;
    // Ordering by rowid gives the entries in the order they were inserted: a log written as A then
    // B reads [A, B].
    for (const QVariantList &row :
         rowsIn(path, QStringLiteral("SELECT [Action] FROM AppActivity ORDER BY rowid")))
        actions.append(row.value(0).toString());
    return actions;
}

QStringList TestDatabase::journalBeside(const QString &path)
{
    QFile file(HeldWriteJournal::besidePath(path));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringList kept;
    // Only the whole batches are read; each write gives its action when it is an audit entry and
    // its call point code otherwise.
    for (const HeldWriteFile::Batch &batch : HeldWriteFile::read(file.readAll()).whole) {
        for (const RecordWrite &write : batch.writes)
            kept.append(write.kind == RecordWrite::Kind::Audit ? write.action
                                                               : write.callPointCode);
    }
    return kept;
}

void TestDatabase::executeIn(const QString &path, const QString &sql)
{
    const QString connection = uniqueName();
    {
        QSqlDatabase conn =
            QSqlDatabase::addDatabase(QLatin1String(Database::DriverName), connection);
        conn.setDatabaseName(path);
        // A failure to open the file or to run the statement passes unnoticed here.
        if (conn.open())
            QSqlQuery(conn).exec(sql);
    }
    QSqlDatabase::removeDatabase(connection);
}

void TestDatabase::addCallPoint(const QString &path, const QString &number, const QString &name)
{
    const QString connection = uniqueName();
    {
        QSqlDatabase conn =
            QSqlDatabase::addDatabase(QLatin1String(Database::DriverName), connection);
        conn.setDatabaseName(path);
        if (conn.open()) {
            QSqlQuery query(conn);
            // Bound values keep quotes in a number or name from breaking the statement.
            query.prepare(
                QStringLiteral("INSERT INTO CallPoints ([Value], DisplayValue) VALUES (?, ?)"));
            query.addBindValue(number);
            query.addBindValue(name);
            query.exec();
        }
    }
    QSqlDatabase::removeDatabase(connection);
}

QVariant TestDatabase::value(const QString &sql)
{
    const auto all = rows(sql);
    // Gives a null QVariant when the query returns no rows or an empty first row; otherwise the
    // first column of the first row.
    return all.isEmpty() || all.first().isEmpty() ? QVariant() : all.first().first();
}

void TestDatabase::createFile(const QString &path)
{
    QString error;
    // Any failure aborts the run with the reason createDatabase gave.
    if (!createDatabase(path, &error))
        qFatal("cannot create the test database: %s", qPrintable(error));
}

QStringList TestDatabase::callPointTable(const QString &orderBy)
{
    QStringList table;
    // orderBy is appended to the SQL unquoted, so it may name several columns, such as "Zone1,
    // [Value]"; each row's nine columns are joined with '|', and a null column becomes an empty
    // field.
    for (const QVariantList &row :
         rows(QStringLiteral("SELECT [Value], DisplayValue, CallPointType, Zone1, Zone2, Zone3, "
                             "Zone4, Zone5, Zone6 FROM CallPoints ORDER BY ") +
              orderBy)) {
        QStringList fields;
        for (const QVariant &value : row)
            fields.append(value.toString());
        table.append(fields.join(u'|'));
    }
    return table;
}

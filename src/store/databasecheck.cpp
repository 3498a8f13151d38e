#include "databasecheck.h"

#include "database.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QUrl>
#include <QUuid>

#include <initializer_list>

namespace {

struct Table
{
    const char *name;
    std::initializer_list<const char *> columns;
};

// What the station and its reports read and write. Settings is made by the schema upgrade.
const Table NeededTables[] = {
    {"CallTransactions",
     {"TransID", "CallPointCode", "CallPoint", "CallCode", "CallStart", "CallEnd"}},
    {"CallPoints",
     {"ID", "Value", "DisplayValue", "CallPointType", "Zone1", "Zone2", "Zone3", "Zone4", "Zone5",
      "Zone6"}},
    {"AppActivity", {"Action", "TimeDateStamp"}},
    {"QuickPicks",
     {"QuickPickID", "QuickPickValue", "QuickPickCode", "QuickPickTimeFrom", "QuickPickTimeTo",
      "QuickPickDescription", "QuickPickEnabled", "QuickPickBuiltIn"}},
};

std::optional<QString> fileProblem(const QString &path)
{
    static const QByteArray header("SQLite format 3\0", 16);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("the file cannot be read (%1)").arg(file.errorString());
    if (file.size() == 0)
        return QStringLiteral("the file is empty");
    if (file.read(header.size()) != header)
        return QStringLiteral("the file is not an SQLite database");
    return std::nullopt;
}

std::optional<QString> tableProblem(QSqlDatabase &conn, const Table &table)
{
    QSqlQuery query(conn);
    if (!query.exec(QStringLiteral("PRAGMA table_info([%1])").arg(QLatin1String(table.name))))
        return query.lastError().text();
    QStringList present;
    while (query.next())
        present.append(query.value(1).toString().toLower());
    if (present.isEmpty())
        return QStringLiteral("it has no table %1").arg(QLatin1String(table.name));
    for (const char *column : table.columns) {
        if (!present.contains(QString::fromLatin1(column).toLower()))
            return QStringLiteral("its table %1 has no column %2")
                .arg(QLatin1String(table.name), QLatin1String(column));
    }
    return std::nullopt;
}

std::optional<QString> damage(QSqlDatabase &conn)
{
    QSqlQuery query(conn);
    if (!query.exec(QStringLiteral("PRAGMA quick_check(1)")))
        return QStringLiteral("SQLite's quick check fails: %1").arg(query.lastError().text());
    if (query.next() && query.value(0).toString() != QLatin1String("ok"))
        return QStringLiteral("SQLite's quick check finds damage: %1")
            .arg(query.value(0).toString());
    return std::nullopt;
}

std::optional<QString> contentProblem(const QString &path)
{
    QSqlDatabase conn = QSqlDatabase::addDatabase(QLatin1String(Database::DriverName),
                                                  QUuid::createUuid().toString());
    const QString name = conn.connectionName();
    conn.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY;QSQLITE_OPEN_URI;"
                                          "QSQLITE_BUSY_TIMEOUT=5000"));
    conn.setDatabaseName(QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()).toString());
    std::optional<QString> found;
    if (!conn.open())
        found = conn.lastError().text();
    for (const Table &table : NeededTables) {
        if (!found)
            found = tableProblem(conn, table);
    }
    if (!found && QFileInfo(path).size() <= DatabaseCheck::QuickCheckLimit)
        found = damage(conn);
    conn.close();
    conn = QSqlDatabase();
    QSqlDatabase::removeDatabase(name);
    return found;
}

} // namespace

namespace DatabaseCheck {

std::optional<QString> problem(const QString &path)
{
    if (auto found = fileProblem(path))
        return found;
    return contentProblem(path);
}

QString refusal(const QString &path, const QString &problem)
{
    return QStringLiteral("%1 cannot be used as the Corvalo database: %2. Corvalo does not "
                          "start; put a working Corvalo.mdb (a backup, say) in its place.")
        .arg(QDir::toNativeSeparators(path), problem);
}

} // namespace DatabaseCheck

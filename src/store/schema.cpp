#include "schema.h"

#include "database.h"
#include "sqliterows.h"

#include <QFile>
#include <QSqlError>
#include <QSqlQuery>

#include <iterator>

#include <sqlite3.h>

namespace Schema {

namespace {

struct Migration
{
    const char *script;
    // Whether a file made before its version was counted has it already: SQL cannot add a
    // column only where it is missing.
    bool (*present)(QSqlDatabase &) = nullptr;
};

// The one that brings a file to version N stands at N - 1. Shipped ones never change: a new
// need is a new one at the end.
const Migration Migrations[] = {
    {":/schema/01-tables.sql"},
    {":/schema/02-zone-names.sql"},
    {":/schema/03-indexes.sql"},
    {":/schema/04-quick-picks.sql"},
    {":/schema/05-call-offsets.sql", &Database::hasCallOffsets},
    {":/schema/06-central-outbox.sql"},
};
static_assert(std::size(Migrations) == Current);

bool fail(QString *error, const QString &text)
{
    if (error)
        *error = text;
    return false;
}

bool writeVersion(QSqlDatabase &conn, int version, QString *error)
{
    QSqlQuery query(conn);
    query.prepare(QStringLiteral("UPDATE Settings SET DatabaseVersion = ?"));
    query.addBindValue(version);
    return query.exec() || fail(error, query.lastError().text());
}

// Whether the file is at `version` or later: another connection to it (the station's, the
// central link's) may have brought it there since its version was read.
bool reached(QSqlDatabase &conn, int version)
{
    QSqlQuery query(conn);
    query.prepare(QStringLiteral("SELECT 1 FROM Settings WHERE DatabaseVersion >= ?"));
    query.addBindValue(version);
    return query.exec() && query.next();
}

bool apply(QSqlDatabase &conn, int version, QString *error)
{
    const Migration &migration = Migrations[version - 1];
    if (!conn.transaction())
        return fail(error, conn.lastError().text());
    if (reached(conn, version)) {
        conn.rollback();
        return true;
    }
    const bool present = migration.present && migration.present(conn);
    if ((!present && !runScript(conn, QLatin1String(migration.script), error)) ||
        !writeVersion(conn, version, error)) {
        conn.rollback();
        return false;
    }
    if (!conn.commit()) {
        const QString text = conn.lastError().text();
        conn.rollback();
        return fail(error, text);
    }
    return true;
}

} // namespace

bool migrate(QSqlDatabase &conn, int from, int to, QString *error)
{
    for (int version = from + 1; version <= to; ++version) {
        if (!apply(conn, version, error))
            return false;
    }
    return true;
}

bool runScript(QSqlDatabase &conn, const QString &path, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return fail(error, QStringLiteral("%1: %2").arg(path, file.errorString()));
    sqlite3 *db = sqliteHandle(conn);
    if (!db)
        return fail(error, QStringLiteral("the connection is not an open SQLite database"));
    char *message = nullptr;
    const bool ran =
        sqlite3_exec(db, file.readAll().constData(), nullptr, nullptr, &message) == SQLITE_OK;
    if (!ran)
        fail(error, QStringLiteral("%1: %2").arg(path, QString::fromUtf8(message)));
    sqlite3_free(message);
    return ran;
}

} // namespace Schema

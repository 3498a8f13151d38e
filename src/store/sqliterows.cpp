/*
 * Reads rows through the SQLite C API beneath a QSQLITE connection: the constructor prepares the
 * statement and binds its values, next() steps through the rows, and text() reads a column of the
 * current row. Any failure keeps SQLite's message in m_error, after which next() returns false.
 */
#include "sqliterows.h"

#include <QSqlDriver>
#include <QVariant>

#include <sqlite3.h>

sqlite3 *sqliteHandle(QSqlDatabase &conn)
{
    const QVariant handle = conn.driver()->handle();
    // Any other driver's handle has another type name and gives none.
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3 *const *>(handle.constData());
}

SqliteRows::SqliteRows(QSqlDatabase &conn, const QString &statement,
                       const QList<std::pair<QString, QString>> &values)
    : m_db(sqliteHandle(conn))
{
    if (!m_db) {
        m_error = QStringLiteral("the connection is not an open SQLite database");
        return;
    }
    const QByteArray sql = statement.toUtf8();
    if (sqlite3_prepare_v2(m_db, sql.constData(), int(sql.size()), &m_statement, nullptr) !=
        SQLITE_OK) {
        fail();
        return;
    }
    for (const auto &[name, value] : values) {
        // A name the statement lacks gives index 0 and is passed over.
        const int index = sqlite3_bind_parameter_index(m_statement, name.toUtf8().constData());
        const QByteArray text = value.toUtf8();
        if (index > 0 && sqlite3_bind_text(m_statement, index, text.constData(), int(text.size()),
                                           SQLITE_TRANSIENT) != SQLITE_OK) {
            fail();
            return;
        }
    }
}

SqliteRows::~SqliteRows()
{
    sqlite3_finalize(m_statement);
}

bool SqliteRows::next()
{
    // After a failure, stepping never starts again.
    if (!m_statement || !m_error.isEmpty())
        return false;
    const int result = sqlite3_step(m_statement);
    if (result == SQLITE_ROW)
        return true;
    if (result != SQLITE_DONE)
        fail();
    return false;
}

QByteArrayView SqliteRows::text(int column) const
{
    const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(m_statement, column));
    // A NULL column gives a null pointer, and so an empty view.
    return QByteArrayView(text, text ? sqlite3_column_bytes(m_statement, column) : 0);
}

void SqliteRows::fail()
{
    m_error = QString::fromUtf8(sqlite3_errmsg(m_db));
}

#pragma once

#include <QByteArrayView>
#include <QList>
#include <QSqlDatabase>
#include <QString>

#include <utility>

struct sqlite3;
struct sqlite3_stmt;

// The SQLite handle beneath a connection of the QSQLITE driver; none for another driver.
sqlite3 *sqliteHandle(QSqlDatabase &conn);

// The rows of one statement read straight from SQLite, forward only, each column as its
// UTF-8 text. For reads of a million rows, where QtSql's cost of a row is most of the time.
class SqliteRows
{
public:
    // Binds each value to its named placeholder (":from") where the statement has one.
    SqliteRows(QSqlDatabase &conn, const QString &statement,
               const QList<std::pair<QString, QString>> &values);
    ~SqliteRows();
    SqliteRows(const SqliteRows &) = delete;
    SqliteRows &operator=(const SqliteRows &) = delete;

    // The next row; false at the end or on a failure, which `error` then names.
    bool next();
    // A column of the current row, valid until the next call of next(); empty for NULL.
    QByteArrayView text(int column) const;
    QString error() const { return m_error; }

private:
    void fail();

    sqlite3 *m_db = nullptr;
    sqlite3_stmt *m_statement = nullptr;
    QString m_error;
};

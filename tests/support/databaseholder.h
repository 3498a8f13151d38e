/*
 * Simulates another program by holding a SQLite file under an exclusive transaction on a
 * connection of its own. The lock lasts until release() commits and closes that connection, or
 * until destruction does the same.
 */
#pragma once

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QUuid>

// Another program holding a database file for writing (BEGIN EXCLUSIVE) until released.
class DatabaseHolder
{
public:
    // A fresh UUID names each connection, so several holders can exist at once without clashing in
    // QSqlDatabase's registry.
    explicit DatabaseHolder(const QString &path)
        : m_name(QUuid::createUuid().toString(QUuid::WithoutBraces))
    {
        m_conn = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
        m_conn.setDatabaseName(path);
        if (!m_conn.open() || !QSqlQuery(m_conn).exec(QStringLiteral("BEGIN EXCLUSIVE")))
            qFatal("cannot hold the database %s", qPrintable(path));
    }

    ~DatabaseHolder()
    {
        release();
        // Drops this handle before removeDatabase, so that no open reference to the connection
        // remains when it is removed.
        m_conn = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_name);
    }

    DatabaseHolder(const DatabaseHolder &) = delete;
    DatabaseHolder &operator=(const DatabaseHolder &) = delete;

    void release()
    {
        // The destructor calls this again after an explicit release; the open check makes that
        // second call do nothing.
        if (!m_conn.isOpen())
            return;
        QSqlQuery(m_conn).exec(QStringLiteral("COMMIT"));
        m_conn.close();
    }

private:
    QString m_name;
    QSqlDatabase m_conn;
};

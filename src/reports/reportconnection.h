#pragma once

#include <QSqlDatabase>
#include <QString>

// A connection of its own to a database file, for a report run on another thread or by
// another program; reading through it never holds up the station's writes.
class ReportConnection
{
public:
    explicit ReportConnection(const QString &path);
    ~ReportConnection();
    ReportConnection(const ReportConnection &) = delete;
    ReportConnection &operator=(const ReportConnection &) = delete;

    bool isOpen() const { return m_conn.isOpen(); }
    QSqlDatabase &connection() { return m_conn; }

private:
    QString m_name;
    QSqlDatabase m_conn;
};

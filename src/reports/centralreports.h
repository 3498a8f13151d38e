#pragma once

#include "reportquery.h"

#include <QSqlDatabase>
#include <QStringList>

#include <optional>

// The reports over a site's central database: the same reports as a station's, over the rows
// of the stations chosen. With more than one station the rows carry a "Station" column, and
// the statistics count a call point of each station apart ("StationCallPoint").
class CentralReports
{
public:
    explicit CentralReports(QSqlDatabase &conn) : m_conn(conn) {}

    // Opens the connection; false, with why in the words of whoever runs the report, when it
    // cannot.
    bool open();
    // The stations whose records the central database holds, by name.
    std::optional<QStringList> stations();
    ReportResult run(const ReportParameters &parameters, const QStringList &stations);
    // What the call point list shows for a number: its name where the stations agree on one.
    QString callPointText(const QStringList &stations, const QString &number);

    QString lastError() const { return m_error; }

private:
    QSqlDatabase &m_conn;
    QString m_error;
};

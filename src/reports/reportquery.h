#pragma once

#include "reportcatalogue.h"
#include "reportparameters.h"
#include "reportperiod.h"
#include "responsetimes.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStringList>
#include <QVariantList>

#include <optional>
#include <vector>

// Reads a report's rows one at a time from its statement, run forward only, so that a report
// of any length passes through without being held whole. Date-time columns (CallStart, CallEnd,
// TimeDateStamp) are read from their stored text as QDateTime values of the stored wall-clock
// time, kept free of any time zone (Qt::UTC), so that reading a long report does no time zone
// work and shows exactly what was recorded.
// A long period may be read a part at a time: the statement run again for each part's
// :from and :startLimit, each run a short read transaction of its own, so that the station's
// database can checkpoint meanwhile.
class ReportRowReader
{
public:
    // The values of :from and :startLimit of one part of a period.
    struct Part
    {
        QString from;
        QString startLimit;
    };

    // Runs `query`, prepared with its values bound, once or for each of `parts` in turn; its
    // rows leave out the columns `left`.
    explicit ReportRowReader(QSqlQuery query, const QStringList &left = {}, QList<Part> parts = {});

    bool ok() const { return m_error.isEmpty(); }
    QString error() const { return m_error; }
    const QStringList &columns() const { return m_columns; }

    // The next row's values, by columns(); false after the last or when reading failed.
    bool next(QVariantList &row);

private:
    bool exec();

    QSqlQuery m_query;
    QList<Part> m_parts;
    qsizetype m_part = 0; // the next to run
    QStringList m_columns;
    std::vector<int> m_fields; // the query's field of each column
    std::vector<bool> m_dated;
    QString m_error;
};

// A report's statement started: its rows still to be read, or the figures of Response Times,
// which has no rows.
struct ReportResult
{
    std::optional<ReportRowReader> rows;
    std::optional<ResponseTimes> responseTimes;
    QString error; // empty when the statement ran

    bool ok() const { return error.isEmpty(); }
};

// The statement of a report, with its named placeholders; `offsets`: the calls' table has
// the offsets from UTC calls started and ended at (a database written before has not).
QString reportStatement(ReportKind kind, bool offsets = true);

// Binds the report's values to the placeholders its prepared statement uses.
void bindReportParameters(QSqlQuery &query, const ReportParameters &parameters);

// Starts the report's statement with every value bound; Response Times computes its figures.
ReportResult runReportQuery(QSqlDatabase &conn, const ReportParameters &parameters);

// Starts a prepared report statement whose values are bound; its rows leave out `left`.
ReportResult startReportRows(QSqlQuery query, const QStringList &left = {},
                             QList<ReportRowReader::Part> parts = {});

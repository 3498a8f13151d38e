#pragma once

#include "reportcatalogue.h"
#include "reportperiod.h"
#include "responsetimes.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStringList>
#include <QVariantList>

// What a report is run with.
struct ReportParameters
{
    ReportKind kind = ReportKind::CallPointList;
    ReportPeriod period;
    CallTypeFilter callType = CallTypeFilter::All;
    QString callPointNumber;        // Call Point Activity only
    ResponseSettings response = {}; // Response Times only
};

// The rows of a report, computed before anything is drawn. Date-time columns hold QDateTime
// values of the stored wall-clock time, kept free of any time zone (Qt::UTC), so that
// reading a long report does no time zone work and shows exactly what was recorded.
struct ReportTable
{
    QStringList columns;
    QList<QVariantList> rows;

    int column(const QString &name) const { return int(columns.indexOf(name)); }
    QVariant value(int row, const QString &name) const;
};

struct ReportResult
{
    ReportTable table;
    std::optional<ResponseTimes> responseTimes; // the figures of Response Times, which has no rows
    QString error;                              // empty when the statement ran

    bool ok() const { return error.isEmpty(); }
};

// The statement of a report, with its named placeholders.
QString reportStatement(ReportKind kind);

// The report's values by their placeholders (":from"), for every statement of the reports.
QList<std::pair<QString, QString>> reportParameterValues(const ReportParameters &parameters);

// Binds the report's values to the placeholders its prepared statement uses.
void bindReportParameters(QSqlQuery &query, const ReportParameters &parameters);

// Runs the report's statement with every value bound; Response Times computes its figures.
ReportResult runReportQuery(QSqlDatabase &conn, const ReportParameters &parameters);

// Runs a prepared report statement whose values are bound and reads its rows: date-time columns
// (CallStart, CallEnd, TimeDateStamp) from their stored text.
ReportResult readReportRows(QSqlQuery &query);

// How long the six reports take to compute on years of calls, and how fast a long report
// turns into PDF pages. Builds its database in a temporary folder (or reuses --database):
//   bench_reports [--calls 1000000] [--points 500] [--years 10] [--database PATH]
//                 [--page PNG]
// --page draws the first page of the last month's Response Times into a picture.
//
// Response Times reads its calls in one pass straight from SQLite and groups them in C++:
// SQLite cannot rank a median or a percentile in a GROUP BY, and its grouping of the hours
// alone costs as much as the whole pass. Measured on a Release build, 2 shared cores, best
// of three (each run reads the period and the one before it):
//   1 M calls over a year:  last month 70 ms, last year 510 ms (SQLite's hours alone: 88 ms,
//                           1341 ms; through QtSql the year took 1160 ms)
#include "benchdatabase.h"
#include "reports/bandedrenderer.h"
#include "reports/reportdocument.h"
#include "reports/reportexport.h"
#include "reports/reportquery.h"
#include "store/database.h"
#include "store/installeddatabase.h"
#include "store/storedtime.h"

#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

const QDateTime LastCall(QDate(2026, 12, 1), QTime(0, 0));
// The last month and the last year of the calls.
const ReportPeriod LastMonth{QDateTime(QDate(2026, 11, 1), QTime(0, 0)),
                             QDateTime(QDate(2026, 11, 30), QTime(23, 59, 59))};
const ReportPeriod LastYear{QDateTime(QDate(2025, 12, 1), QTime(0, 0)),
                            QDateTime(QDate(2026, 11, 30), QTime(23, 59, 59))};

void explain(QSqlDatabase &conn, ReportKind kind)
{
    QSqlQuery query(conn);
    query.prepare(QStringLiteral("EXPLAIN QUERY PLAN ") + reportStatement(kind));
    ReportParameters parameters;
    parameters.kind = kind;
    bindReportParameters(query, parameters);
    query.exec();
    while (query.next())
        std::printf("    plan: %s\n", qPrintable(query.value(3).toString()));
}

// The best of three runs; `counted` is the rows, or the calls Response Times reads.
double timeQuery(QSqlDatabase &conn, const ReportParameters &parameters, qint64 *counted)
{
    double best = 1e9;
    for (int run = 0; run < 3; ++run) {
        QElapsedTimer timer;
        timer.start();
        ReportResult result = runReportQuery(conn, parameters);
        qint64 rows = 0;
        QVariantList row;
        while (result.rows && result.rows->next(row))
            ++rows;
        best = std::min(best, timer.nsecsElapsed() / 1e6);
        if (!result.ok() || (result.rows && !result.rows->ok()))
            qFatal("%s", qPrintable(result.ok() ? result.rows->error() : result.error));
        *counted = result.responseTimes ? result.responseTimes->current.calls.answered +
                                              result.responseTimes->previous.calls.answered
                                        : rows;
    }
    return best;
}

// Part of Response Times' grouping done by SQLite instead: the hours of the period with their
// counts, totals and longest, without the medians and percentiles, which a GROUP BY of SQLite
// cannot rank. The report reads its calls once and groups them in one pass instead.
double timeHoursInSql(QSqlDatabase &conn, const ReportPeriod &period)
{
    double best = 1e9;
    for (int run = 0; run < 3; ++run) {
        QElapsedTimer timer;
        timer.start();
        QSqlQuery query(conn);
        query.setForwardOnly(true);
        query.prepare(
            QStringLiteral("SELECT substr(CallStart, 12, 2) AS hour, count(*), sum(length <= 120), "
                           "sum(length), max(length)"
                           " FROM (SELECT CallStart, "
                           "  CAST(round((julianday(CallEnd) - julianday(CallStart)) * 86400) AS "
                           "INTEGER) AS length"
                           "  FROM CallTransactions WHERE CallStart >= ? AND CallStart < ?"
                           "  AND CallEnd <> '1899-12-30 00:00:00')"
                           " WHERE length > 0 GROUP BY hour"));
        query.addBindValue(period.fromText());
        query.addBindValue(period.toWholeSecondLimit());
        if (!query.exec())
            qFatal("%s", qPrintable(query.lastError().text()));
        while (query.next()) {
        }
        best = std::min(best, timer.nsecsElapsed() / 1e6);
    }
    return best;
}

// The first page of the last month's Response Times, as the preview shows it at 96 dpi.
void drawResponseTimes(QSqlDatabase &conn, const QString &picture)
{
    const ReportParameters parameters{
        ReportKind::ResponseTimes, LastMonth, CallTypeFilter::All, {}, {}};
    ReportResult result = runReportQuery(conn, parameters);
    if (!result.ok())
        qFatal("%s", qPrintable(result.error));
    const ReportDocument document = ReportDocument::read(parameters, result, {}, LastCall);
    QImage page(794, 1123, QImage::Format_RGB32);
    page.fill(Qt::white);
    {
        QPainter painter(&page);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::TextAntialiasing);
        const BandedRenderer renderer(document, BandedRenderer::pageSize(&page));
        ReportPages pages;
        renderer.paginate(pages);
        renderer.paintPage(painter, pages, 0, 96);
    }
    if (!page.save(picture))
        qFatal("cannot write %s", qPrintable(picture));
    std::printf("drew the first page of Response Times into %s\n", qPrintable(picture));
}

void timeRendering(QSqlDatabase &conn, const QString &folder)
{
    ReportParameters parameters{ReportKind::AllCallPointsActivity,
                                {LastCall.addDays(-400), LastCall},
                                CallTypeFilter::All,
                                {}};
    ReportResult result = runReportQuery(conn, parameters);
    const ReportDocument document = ReportDocument::make(parameters, result, {}, LastCall);
    QVariantList row;
    for (int count = 0; count < 10000 && result.rows->next(row); ++count)
        document.rows->append(row);
    document.rows->finish();

    QElapsedTimer timer;
    timer.start();
    const BandedRenderer layout(document, QSizeF(11906, 16838));
    ReportPages pages;
    layout.paginate(pages);
    const double paginate = timer.nsecsElapsed() / 1e6;
    QImage page(794, 1123, QImage::Format_RGB32);
    page.fill(Qt::white);
    timer.restart();
    {
        QPainter painter(&page);
        layout.paintPage(painter, pages, 0, 96);
    }
    const double firstPage = timer.nsecsElapsed() / 1e6;
    timer.restart();
    QString error;
    if (!ReportExport::writePdf(document, folder + QStringLiteral("/bench.pdf"), &error))
        qFatal("%s", qPrintable(error));
    const double seconds = timer.nsecsElapsed() / 1e9;
    std::printf("render %lld rows: %d pages, laid out in %.1f ms, first page on screen %.1f ms, "
                "PDF %.2f s = %.0f pages/s (%.0f KB)\n",
                static_cast<long long>(document.rows->state().rows), pages.count(), paginate,
                firstPage, seconds, pages.count() / seconds,
                QFileInfo(folder + QStringLiteral("/bench.pdf")).size() / 1024.0);
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    parser.addOptions({{"calls", "Calls to generate.", "n", "1000000"},
                       {"points", "Call points.", "n", "500"},
                       {"years", "Years the calls span.", "n", "10"},
                       {"database", "Use (or build once) this database.", "path"},
                       {"page", "Draw Response Times' first page into this picture.", "png"}});
    parser.process(app);

    QTemporaryDir temporary;
    const QString path =
        parser.isSet("database") ? parser.value("database") : Database::filePath(temporary.path());
    const bool build = !QFileInfo::exists(path);
    QString error;
    if (build && !createDatabase(path, &error))
        qFatal("%s", qPrintable(error));
    QSqlDatabase conn = Bench::openDatabase(path);
    if (build)
        Bench::fillCalls(conn, parser.value("calls").toLongLong(), parser.value("points").toInt(),
                         parser.value("years").toInt(), LastCall);
    Database::UpdateDatabaseSchema(conn);

    const std::pair<const char *, ReportPeriod> ranges[] = {{"month", LastMonth},
                                                            {"year", LastYear}};
    for (const ReportEntry &entry : ReportCatalogue::entries()) {
        const bool calls = entry.kind == ReportKind::ResponseTimes;
        std::printf("%s\n", qPrintable(entry.ReportName));
        explain(conn, entry.kind);
        for (const auto &[name, range] : ranges) {
            qint64 counted = 0;
            const double ms = timeQuery(
                conn, {entry.kind, range, CallTypeFilter::All, QStringLiteral("0250"), {}},
                &counted);
            std::printf("  %-5s %9.1f ms  %lld %s\n", name, ms, static_cast<long long>(counted),
                        calls ? "calls read, this period and the one before" : "rows");
            if (calls)
                std::printf("  %-5s %9.1f ms  the hours alone, grouped by SQLite\n", name,
                            timeHoursInSql(conn, range));
        }
    }
    timeRendering(conn, temporary.path());
    if (parser.isSet("page"))
        drawResponseTimes(conn, parser.value("page"));
    return 0;
}

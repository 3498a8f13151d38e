// How long the five report statements take on years of calls, and how fast a long report
// turns into PDF pages. Builds its database in a temporary folder (or reuses --database):
//   bench_reports [--calls 1000000] [--points 500] [--years 10] [--database PATH]
#include "benchdatabase.h"
#include "reports/bandedrenderer.h"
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
#include <QRandomGenerator>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

namespace {

const QDateTime LastCall(QDate(2026, 12, 1), QTime(0, 0));

void fill(QSqlDatabase &conn, qint64 calls, int points, int years)
{
    QElapsedTimer timer;
    timer.start();
    QRandomGenerator random(20261213);
    conn.transaction();
    QSqlQuery insert(conn);
    insert.prepare(QStringLiteral("INSERT INTO CallPoints ([Value], DisplayValue) VALUES (?, ?)"));
    for (int point = 0; point < points; ++point) {
        insert.addBindValue(QString::number(point).rightJustified(4, QLatin1Char('0')));
        insert.addBindValue(QStringLiteral("Room %1").arg(point));
        insert.exec();
    }
    insert.prepare(QStringLiteral("INSERT INTO CallTransactions (CallPointCode, CallPoint, "
                                  "CallCode, CallStart, CallEnd) VALUES (?, ?, ?, ?, ?)"));
    const qint64 span = qint64(years) * 365 * 24 * 3600;
    const QDateTime first = LastCall.addSecs(-span);
    for (qint64 call = 0; call < calls; ++call) {
        // In time order, as the station records them.
        const QDateTime start = first.addSecs(span * call / calls);
        const int point = int(random.bounded(points));
        insert.addBindValue(QString::number(point).rightJustified(4, QLatin1Char('0')));
        insert.addBindValue(QStringLiteral("Room %1").arg(point));
        insert.addBindValue(random.bounded(5) == 0 ? QStringLiteral("NA") : QStringLiteral("NN"));
        insert.addBindValue(StoredTime::toText(start));
        insert.addBindValue(StoredTime::toText(start.addSecs(5 + random.bounded(600))));
        insert.exec();
    }
    insert.prepare(
        QStringLiteral("INSERT INTO AppActivity ([Action], TimeDateStamp) VALUES (?, ?)"));
    for (qint64 entry = 0; entry < calls / 100; ++entry) {
        insert.addBindValue(QStringLiteral("Started Corvalo"));
        insert.addBindValue(StoredTime::toText(first.addSecs(span * entry / (calls / 100))));
        insert.exec();
    }
    conn.commit();
    std::printf("built %lld calls over %d years, %d call points: %.1f s\n",
                static_cast<long long>(calls), years, points, timer.elapsed() / 1000.0);
}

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

double timeQuery(QSqlDatabase &conn, const ReportParameters &parameters, qsizetype *rows)
{
    double best = 1e9;
    for (int run = 0; run < 3; ++run) {
        QElapsedTimer timer;
        timer.start();
        const ReportResult result = runReportQuery(conn, parameters);
        best = std::min(best, timer.nsecsElapsed() / 1e6);
        *rows = result.table.rows.size();
        if (!result.ok())
            qFatal("%s", qPrintable(result.error));
    }
    return best;
}

void timeRendering(QSqlDatabase &conn, const QString &folder)
{
    ReportParameters parameters{ReportKind::AllCallPointsActivity,
                                {LastCall.addDays(-400), LastCall},
                                CallTypeFilter::All,
                                {}};
    ReportResult result = runReportQuery(conn, parameters);
    result.table.rows.resize(std::min<qsizetype>(result.table.rows.size(), 10000));
    const ReportDocument document =
        ReportDocument::make(parameters, std::move(result), {}, LastCall);

    QElapsedTimer timer;
    timer.start();
    const BandedRenderer layout(document, QSizeF(11906, 16838));
    const double paginate = timer.nsecsElapsed() / 1e6;
    QImage page(794, 1123, QImage::Format_RGB32);
    page.fill(Qt::white);
    timer.restart();
    {
        QPainter painter(&page);
        layout.paintPage(painter, 0, 96);
    }
    const double firstPage = timer.nsecsElapsed() / 1e6;
    timer.restart();
    QString error;
    if (!ReportExport::writePdf(document, folder + QStringLiteral("/bench.pdf"), &error))
        qFatal("%s", qPrintable(error));
    const double seconds = timer.nsecsElapsed() / 1e9;
    std::printf("render %lld rows: %d pages, laid out in %.1f ms, first page on screen %.1f ms, "
                "PDF %.2f s = %.0f pages/s (%.0f KB)\n",
                static_cast<long long>(document.table.rows.size()), layout.pageCount(), paginate,
                firstPage, seconds, layout.pageCount() / seconds,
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
                       {"database", "Use (or build once) this database.", "path"}});
    parser.process(app);

    QTemporaryDir temporary;
    const QString path =
        parser.isSet("database") ? parser.value("database") : Database::filePath(temporary.path());
    const bool build = !QFileInfo::exists(path);
    QString error;
    if (build && !createDatabaseFromScript(path, QStringLiteral(CORVALO_DATABASE_SCRIPT), &error))
        qFatal("%s", qPrintable(error));
    QSqlDatabase conn = Bench::openDatabase(path);
    if (build)
        fill(conn, parser.value("calls").toLongLong(), parser.value("points").toInt(),
             parser.value("years").toInt());
    Database::UpdateDatabaseSchema(conn);

    const struct
    {
        const char *name;
        ReportPeriod period;
    } ranges[] = {{"month",
                   {QDateTime(QDate(2025, 6, 1), QTime(0, 0)),
                    QDateTime(QDate(2025, 6, 30), QTime(23, 59, 59))}},
                  {"year",
                   {QDateTime(QDate(2025, 1, 1), QTime(0, 0)),
                    QDateTime(QDate(2025, 12, 31), QTime(23, 59, 59))}}};
    for (const ReportEntry &entry : ReportCatalogue::entries()) {
        std::printf("%s\n", qPrintable(entry.ReportName));
        explain(conn, entry.kind);
        for (const auto &range : ranges) {
            qsizetype rows = 0;
            const double ms = timeQuery(
                conn, {entry.kind, range.period, CallTypeFilter::All, QStringLiteral("0250")},
                &rows);
            std::printf("  %-5s %9.1f ms  %lld rows\n", range.name, ms,
                        static_cast<long long>(rows));
        }
    }
    timeRendering(conn, temporary.path());
    return 0;
}

// How a long report opens in the station's window: the time from Run to the first page of the
// year's All Call Points Activity on screen, the program's peak memory while the preview reads
// and lays out every page, and what it does to a running station meanwhile: the time from a
// message's separator on the receiver line to its row committed, against the same station
// idle. Then the peak memory of a CSV file of a million rows written as a stream.
// Builds its database once in a folder (or a temporary one):
//   bench_reportpreview [--calls 10000000] [--folder PATH] [--probe-ms 20]
//
// The preview reads the report's database; the station records into its own, on its engine's
// thread, in the same process as the window.
//
// Measured on a Release build, 2 shared cores under other builds (load 9 to 11), 10 M calls:
//   CSV of 986,250 rows: 10 to 17 s, peak memory 27 MB (corvalo-report --csv of 1,013,647
//   rows: 18 s, peak 21 MB; it took about 1 GB when it held the rows)
//   first page on screen 135 to 223 ms after Run; every row read and all 227,272 pages laid
//   out in 114 to 230 s, peak memory 53 MB
//   separator to row committed, idle: median 1.0 to 1.6 ms, p99 7 to 12 ms; while the
//   preview opened: median 3.2 to 6.7 ms, p99 31 to 82 ms
#include "benchstation.h"
#include "controls/ui/qtdialogs.h"
#include "pseudoterminal.h"
#include "reports/reportconnection.h"
#include "reports/reportexport.h"
#include "reports/ui/frmrunreport.h"
#include "reports/ui/reportpreview.h"
#include "reports/ui/reportpreviews.h"
#include "reports/ui/reportwindows.h"
#include "station/settingsstore.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QTimeEdit>
#include <QUuid>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>

namespace {

const QDateTime LastCall(QDate(2026, 12, 1), QTime(0, 0));
const ReportPeriod Year{QDateTime(QDate(2025, 12, 1), QTime(0, 0)),
                        QDateTime(QDate(2026, 11, 30), QTime(23, 59, 59))};

// The peak resident memory since the last reset, in MB.
double peakMegabytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    status.open(QIODevice::ReadOnly);
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024;
    }
    return -1;
}

// Starts the peak over from what is resident now.
void resetPeak()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (!clear.open(QIODevice::WriteOnly) || clear.write("5") != 1)
        std::printf("(cannot reset the peak memory: it counts from the start)\n");
}

// Sends calls one at a time to the station's receiver line, each started and ended, and notes
// the time from each start's separator to its row committed as another connection sees it.
class Prober
{
public:
    Prober(PseudoTerminal &receiver, const QString &database, int pauseMs)
        : m_receiver(receiver), m_database(database), m_pauseMs(pauseMs)
    {}

    // Probes on a thread of its own until stop().
    void start()
    {
        m_stop = false;
        m_thread = std::thread([this] { run(); });
    }
    std::vector<double> stop()
    {
        m_stop = true;
        m_thread.join();
        return std::move(m_times);
    }

private:
    void run()
    {
        const QString name = QUuid::createUuid().toString();
        {
            QSqlDatabase conn =
                QSqlDatabase::addDatabase(QLatin1String(Database::DriverName), name);
            if (!Database::OpenDatabaseConnection(conn, m_database))
                qFatal("cannot open %s", qPrintable(m_database));
            const auto rows = [&conn] {
                QSqlQuery query(conn);
                query.exec(QStringLiteral("SELECT count(*) FROM CallTransactions"));
                return query.next() ? query.value(0).toLongLong() : -1;
            };
            qint64 count = rows();
            for (int i = 0; !m_stop; ++i) {
                QElapsedTimer timer;
                timer.start();
                m_receiver.write(Bench::message("NN", i % 40));
                ++count;
                while (rows() < count)
                    std::this_thread::yield();
                m_times.push_back(double(timer.nsecsElapsed()) / 1e6);
                m_receiver.write(Bench::message("NC", i % 40));
                std::this_thread::sleep_for(std::chrono::milliseconds(m_pauseMs));
            }
            conn.close();
        }
        QSqlDatabase::removeDatabase(name);
    }

    PseudoTerminal &m_receiver;
    QString m_database;
    int m_pauseMs;
    std::atomic_bool m_stop = false;
    std::thread m_thread;
    std::vector<double> m_times;
};

void printLatency(const char *when, const std::vector<double> &times)
{
    std::printf("  %s: %zu calls, separator to row committed: median %.2f ms, p99 %.2f ms, "
                "max %.2f ms\n",
                when, times.size(), Bench::percentile(times, 0.5), Bench::percentile(times, 0.99),
                Bench::percentile(times, 1.0));
}

template <typename T> T *control(QWidget *window, const char *name)
{
    auto *found = window->findChild<T *>(QLatin1String(name));
    if (!found)
        qFatal("no control %s", name);
    return found;
}

// Opens the year's preview as a user does, with the station recording calls meanwhile.
void openPreview(const QString &database, PseudoTerminal &receiver, const QString &stationFile,
                 int pauseMs, QApplication &app)
{
    QWidget mainWindow;
    QtDialogs dialogs;
    SystemClock clock;
    QSqlDatabase conn = Bench::openDatabase(database);
    const SettingsStore settings;
    ReportWindows reports(dialogs, &mainWindow);
    frmRunReport *window = &reports.open(ReportKind::AllCallPointsActivity, conn, clock, settings);
    control<QDateEdit>(window, "dtDateFrom")->setDate(Year.from.date());
    control<QTimeEdit>(window, "dtTimeFrom")->setTime(Year.from.time());
    control<QDateEdit>(window, "dtDateTo")->setDate(Year.to.date());
    control<QTimeEdit>(window, "dtTimeTo")->setTime(Year.to.time());
    ReportPreviews &previews = reports.previews();

    Prober prober(receiver, stationFile, pauseMs);
    resetPeak();
    prober.start();
    QElapsedTimer timer;
    timer.start();
    control<QPushButton>(window, "cmdRun")->click();
    ReportPreview *preview = nullptr;
    while (!preview || preview->pageCount() == 0) {
        app.processEvents(QEventLoop::AllEvents, 5);
        preview = previews.preview(QStringLiteral("rptCallActivity"));
    }
    preview->findChild<ReportPageView *>()->viewport()->repaint();
    const double first = double(timer.nsecsElapsed()) / 1e6;
    std::printf("  first page on screen %.0f ms after Run\n", first);
    // The rows are read (and the database's read transaction held) only as long as it takes
    // to spool them; the pages follow.
    double read = 0;
    while (!preview->counted()) {
        app.processEvents(QEventLoop::AllEvents, 50);
        if (read == 0 && preview->document()->rows->state().finished)
            read = double(timer.nsecsElapsed()) / 1e9;
    }
    const double all = double(timer.nsecsElapsed()) / 1e9;
    const std::vector<double> times = prober.stop();
    std::printf("  %lld rows read in %.1f s, %d pages laid out in %.1f s; peak memory %.0f MB\n",
                static_cast<long long>(preview->document()->rows->state().rows), read,
                preview->pageCount(), all, peakMegabytes());
    printLatency("while the preview opened", times);
    delete preview;
}

// A month's worth of the year as a CSV file, from reading to the last line, as corvalo-report
// writes it.
void streamCsv(const QString &database, qint64 calls, const QString &folder)
{
    const qint64 perDay = std::max<qint64>(1, calls / 365);
    const int days = int(std::min<qint64>(365, 1000000 / perDay));
    const ReportParameters parameters{ReportKind::AllCallPointsActivity,
                                      {Year.to.addDays(-days).addSecs(1), Year.to},
                                      CallTypeFilter::All,
                                      {}};
    resetPeak();
    QElapsedTimer timer;
    timer.start();
    const QString path = folder + QStringLiteral("/bench.csv");
    qint64 rows = 0;
    {
        ReportConnection connection(database);
        ReportResult result = runReportQuery(connection.connection(), parameters);
        const ReportDocument document =
            ReportDocument::read(parameters, result, {}, QDateTime::currentDateTime());
        QString error;
        if (!result.ok() || !ReportExport::writeCsv(document, path, &error))
            qFatal("no CSV: %s %s", qPrintable(result.error), qPrintable(error));
        rows = document.rows->state().rows;
    }
    std::printf("CSV of %lld rows (%d days): %.1f s, %.0f MB written, peak memory %.0f MB\n",
                static_cast<long long>(rows), days, double(timer.nsecsElapsed()) / 1e9,
                double(QFileInfo(path).size()) / 1e6, peakMegabytes());
    QFile::remove(path);
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    parser.addOptions({{"calls", "Calls over the year.", "n", "10000000"},
                       {"folder", "Keep (and reuse) the database in this folder.", "path"},
                       {"probe-ms", "Pause between two probing calls.", "ms", "20"}});
    parser.process(app);
    const qint64 calls = parser.value("calls").toLongLong();
    const int pauseMs = parser.value("probe-ms").toInt();

    QTemporaryDir temporary;
    const QString folder = parser.isSet("folder") ? parser.value("folder") : temporary.path();
    QDir().mkpath(folder);
    const QString database = Database::filePath(folder);
    if (!QFileInfo::exists(database)) {
        QString error;
        if (!createDatabase(database, &error))
            qFatal("%s", qPrintable(error));
        {
            QSqlDatabase conn = Bench::openDatabase(database);
            Bench::fillCalls(conn, calls, 500, 1, LastCall);
            Database::UpdateDatabaseSchema(conn);
        }
        QSqlDatabase::removeDatabase(QLatin1String(QSqlDatabase::defaultConnection));
    }

    streamCsv(database, calls, temporary.path());

    PseudoTerminal receiver;
    Bench::Station station(receiver.slavePath());
    const QString stationFile = Database::filePath(station.folder.path());
    std::printf("All Call Points Activity of the year (%lld calls in the database):\n",
                static_cast<long long>(calls));
    {
        Prober idle(receiver, stationFile, pauseMs);
        idle.start();
        std::this_thread::sleep_for(std::chrono::seconds(10));
        printLatency("idle", idle.stop());
    }
    openPreview(database, receiver, stationFile, pauseMs, app);
    return 0;
}

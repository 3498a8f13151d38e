// corvalo-report over a site's central database: two wards' calls, audit entries and call
// points on a private PostgreSQL server, read by a manager's role, with figures worked by hand.
#include "postgresserver.h"
#include "reportfixture.h"
#include "reporttool.h"
#include "testconfigfolder.h"

#include <QFile>
#include <QSqlError>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The reporting range of most tests here: the 1st to the last second of the 11th.
const QStringList Range = {"--from", "2026-12-01 00:00:00", "--to", "2026-12-11 23:59:59"};

} // namespace

// Each test runs the tool with --central and the manager role's connection, so one server started
// in initTestCase supplies both wards.
class tst_CorvaloReportCentral : public QObject
{
    Q_OBJECT

    TestConfigFolder m_config; // the settings the tool reads, none of the user's
    // Started once and filled only in initTestCase; every test reads the same tables.
    PostgresServer m_server;
    QTemporaryDir m_out;

    // Points the tool at the server as the manager role, which initTestCase adds.
    QStringList central() const
    {
        return {QStringLiteral("--central"), m_server.connection(QStringLiteral("manager"))};
    }

    // Returns an empty list when the file is missing, so the QCompare in reportsOverTheWards shows
    // the difference instead of stopping the run.
    QStringList csvLines(const QString &path)
    {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QString::fromLatin1(file.readAll()).split(QStringLiteral("\r\n"));
    }

private Q_SLOTS:
    void initTestCase()
    {
        // The remaining steps need a local PostgreSQL and Qt's driver for it, as the message
        // names.
        CORVALO_REQUIRE_SERVICE(PostgresServer::available(),
                                "PostgreSQL 15 and libqt6sql6-psql are needed");
        // start() must succeed before setUpSite() runs, because && skips the set-up when the start
        // fails.
        QVERIFY(m_server.start() && m_server.setUpSite());
        // Only the manager role is added; reportsErrors relies on a role called nobody not
        // existing for its refused log-in.
        QVERIFY(m_server.addReaderRole(QStringLiteral("manager")));
        // Ward B's room 3 has Ward A's name in another case, and both wards have a 0012.
        for (const char *sql : {
                 "INSERT INTO corvalo.stations (station, role, time_zone) VALUES "
                 "('Ward A', 'ward_a', 'Europe/London'), ('Ward B', 'ward_b', 'Europe/London')",
                 "INSERT INTO corvalo.calls VALUES "
                 "('Ward A', 1, '0012', 'Room 12', 'NN', '2026-12-02 10:00:00', "
                 "'2026-12-02 10:01:40'), "
                 "('Ward A', 2, '0012', 'Room 12', 'NN', '2026-12-03 10:00:00', "
                 "'2026-12-03 10:02:05'), "
                 "('Ward A', 3, '0003', 'room 3', 'NA', '2026-12-04 09:00:00', "
                 "'2026-12-04 09:00:45'), "
                 "('Ward A', 4, '0012', 'Room 12', 'NN', '2026-12-05 10:00:00', NULL), "
                 "('Ward A', 5, '0012', 'Room 12', 'NN', '2026-11-30 23:59:59', "
                 "'2026-12-01 00:00:10'), "
                 "('Ward B', 1, '0012', 'Lounge', 'NA', '2026-12-02 10:00:30', "
                 "'2026-12-02 10:03:37'), "
                 "('Ward B', 2, '0012', 'Lounge', 'NN', '2026-12-06 12:00:00', "
                 "'2026-12-06 12:00:09'), "
                 "('Ward B', 3, '0007', 'Room 3', 'NA', '2026-12-07 08:00:00', "
                 "'2026-12-07 08:01:00'), "
                 "('Ward B', 4, '0007', 'Room 3', 'NA', '2026-12-11 23:59:00', "
                 "'2026-12-12 00:00:30')",
                 "INSERT INTO corvalo.audit VALUES "
                 "('Ward A', 1, 'Started Corvalo', '2026-12-02 08:00:00'), "
                 "('Ward A', 2, 'Close Corvalo', '2026-12-12 08:00:00'), "
                 "('Ward B', 1, 'Started Corvalo', '2026-12-02 07:30:00')",
                 "INSERT INTO corvalo.call_points VALUES "
                 "('Ward A', 1, '0003', 'room 3', 1, false, false, false, false, false, false), "
                 "('Ward A', 2, '0012', 'Room 12', 1, false, false, false, false, false, false), "
                 "('Ward B', 1, '0012', 'Lounge', 1, false, false, false, false, false, false), "
                 "('Ward B', 2, '0007', 'Room 3', 2, false, false, false, false, false, false)",
             })
            QVERIFY(m_server.execute(QLatin1String(sql)));
    }

    void reportsOverTheWards_data()
    {
        // Each row gives the arguments without --central and --csv, and every line the CSV must
        // hold.
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QStringList>("lines");

        // Room 12's average is 112.5 s, shown as 113 s; each ward's room 3 is its own.
        QTest::newRow("statistics of both wards")
            << (QStringList{"statistics"} + Range)
            << QStringList{"Station,Call Point,Assist Type,Number of Calls,Total Response Time,"
                           "Total Response Time (seconds),Average Response Time,Average "
                           "Response Time (seconds)",
                           "Ward A,Room 12,NN,2,3:45,225,1:53,113",
                           "Ward A,room 3,NA,1,0:45,45,0:45,45",
                           "Ward B,Lounge,NA,1,3:07,187,3:07,187",
                           "Ward B,Lounge,NN,1,0:09,9,0:09,9",
                           "Ward B,Room 3,NA,1,1:00,60,1:00,60",
                           ""};
        // One --station gives the single-station layout, with no Station column.
        QTest::newRow("statistics of one ward, as its own")
            << (QStringList{"statistics", "--station", "Ward B"} + Range)
            << QStringList{"Call Point,Assist Type,Number of Calls,Total Response Time,Total "
                           "Response Time (seconds),Average Response Time,Average Response "
                           "Time (seconds)",
                           "Lounge,NA,1,3:07,187,3:07,187", "Lounge,NN,1,0:09,9,0:09,9",
                           "Room 3,NA,1,1:00,60,1:00,60", ""};
        // Rows run in start order across the wards: Ward B's call at 10:00:30 on the 2nd falls
        // between Ward A's calls of the 2nd and the 3rd.
        QTest::newRow("all activity of both wards, in time")
            << (QStringList{"all-activity", "--station", "Ward A", "--station", "Ward B"} + Range)
            << QStringList{"Station,Call Point,Assist Type,Call Start,Call End,Response Time,"
                           "Response Time (seconds)",
                           "Ward A,Room 12,NN,2026-12-02 10:00:00,2026-12-02 10:01:40,1:40,100",
                           "Ward B,Lounge,NA,2026-12-02 10:00:30,2026-12-02 10:03:37,3:07,187",
                           "Ward A,Room 12,NN,2026-12-03 10:00:00,2026-12-03 10:02:05,2:05,125",
                           "Ward A,room 3,NA,2026-12-04 09:00:00,2026-12-04 09:00:45,0:45,45",
                           "Ward B,Lounge,NN,2026-12-06 12:00:00,2026-12-06 12:00:09,0:09,9",
                           "Ward B,Room 3,NA,2026-12-07 08:00:00,2026-12-07 08:01:00,1:00,60",
                           ""};
        // Call point 12 with no station matches 0012 in both wards, and assist keeps only Ward B's
        // NA Lounge call.
        QTest::newRow("one call point's assist calls")
            << (QStringList{"activity", "--call-point", "12", "--calls", "assist"} + Range)
            << QStringList{"Station,Call Point,Assist Type,Call Start,Call End,Response Time,"
                           "Response Time (seconds)",
                           "Ward B,Lounge,NA,2026-12-02 10:00:30,2026-12-02 10:03:37,3:07,187", ""};
        // Entries come in time order across the wards; Ward A's Close Corvalo entry on the 12th is
        // after the range.
        QTest::newRow("audit") << (QStringList{"audit"} + Range)
                               << QStringList{"Station,Activity Date/Time,System Activity",
                                              "Ward B,2026-12-02 07:30:00,Started Corvalo",
                                              "Ward A,2026-12-02 08:00:00,Started Corvalo", ""};
        // The list needs no range and keeps each ward's call points apart, so room 3 and Room 3
        // are both listed.
        QTest::newRow("call points") << QStringList{"list"}
                                     << QStringList{"Station,Call Point ID,Display Call Point As",
                                                    "Ward A,0003,room 3",
                                                    "Ward A,0012,Room 12",
                                                    "Ward B,0012,Lounge",
                                                    "Ward B,0007,Room 3",
                                                    ""};
    }

    void reportsOverTheWards()
    {
        QFETCH(const QStringList, arguments);
        QFETCH(const QStringList, lines);
        const QString csv = m_out.filePath(QStringLiteral("report.csv"));
        const ToolOutcome outcome = runTool(arguments + central() + QStringList{"--csv", csv});
        QVERIFY2(outcome.exitCode == 0, qPrintable(outcome.err));
        QVERIFY2(outcome.err.isEmpty(), qPrintable(outcome.err));
        QCOMPARE(csvLines(csv), lines);
    }

    // Each ward's call points are their own, 0012 of Ward A and of Ward B apart; Ward B's call
    // that ended after the period still counts, as it started within it.
    void responseTimesOverTheWards_data()
    {
        // Each row adds station arguments and names lines the CSV must contain; no other lines are
        // checked.
        QTest::addColumn<QStringList>("stations");
        QTest::addColumn<QStringList>("lines");
        // Answered in the range: 100, 125, 45, 187, 9, 60 and 90 s. That gives 7 calls, a median
        // of 90, a mean of 616/7 = 88, a 90th percentile of 187, and 5 within the 120 s default.
        // The earlier period holds only Ward A's call 5 of 11 s. Call point rows give calls,
        // total, calls over the target, shortest and longest; for example Ward B 0012 has 9 and
        // 187 s, with one over.
        QTest::newRow("both wards") << QStringList()
                                    << QStringList{"Calls answered,7,1,6",
                                                   "Median response (seconds),90,11,79",
                                                   "Mean response (seconds),88,11,77",
                                                   "90th percentile response (seconds),187,11,176",
                                                   "Within target,5,1,4",
                                                   "Longest call: call point,Lounge,Room 12,",
                                                   "Still open (not counted),1,0,1",
                                                   "Ward A 0012,Room 12,2,225,1,100,125",
                                                   "Ward B 0012,Lounge,2,196,1,9,187",
                                                   "Ward B 0007,Room 3,2,150,0,60,90",
                                                   "Ward A 0003,room 3,1,45,0,45,45"};
        // Ward B alone has 187, 9, 60 and 90 s and nothing earlier, and its row keys drop the
        // station name.
        QTest::newRow("one ward") << QStringList{"--station", "Ward B"}
                                  << QStringList{"Calls answered,4,0,4",
                                                 "0012,Lounge,2,196,1,9,187",
                                                 "0007,Room 3,2,150,0,60,90"};
    }

    void responseTimesOverTheWards()
    {
        QFETCH(const QStringList, stations);
        QFETCH(const QStringList, lines);
        const QString csv = m_out.filePath(QStringLiteral("response.csv"));
        // Arguments go in the order report, range, stations, server, output.
        const ToolOutcome outcome = runTool(QStringList{"response-times"} + Range + stations +
                                            central() + QStringList{"--csv", csv});
        QVERIFY2(outcome.exitCode == 0, qPrintable(outcome.err));
        const QStringList written = csvLines(csv);
        for (const QString &line : lines)
            QVERIFY2(written.contains(line),
                     qPrintable(line + "\n" + written.join(QLatin1Char('\n'))));
    }

    // The page has a Station column, and its totals count each ward's call points apart.
    void pagesShowTheStation()
    {
        const QString pdf = m_out.filePath(QStringLiteral("statistics.pdf"));
        const ToolOutcome outcome =
            runTool(QStringList{"statistics"} + Range + central() + QStringList{"--pdf", pdf});
        QVERIFY2(outcome.exitCode == 0, qPrintable(outcome.err));
        const QString text = pdfText(pdf);
        QVERIFY(
            text.contains(QRegularExpression(QStringLiteral("Station\\s+Call Point\\s+Assist"))));
        QVERIFY(text.contains(
            QRegularExpression(QStringLiteral("Ward A\\s+Room 12\\s+NN\\s+2\\s+3:45\\s+1:53"))));
        // Six calls, as in the statistics rows, and four call points, because 0012 counts once in
        // each ward.
        QVERIFY(text.contains(QRegularExpression(QStringLiteral("Total Calls\\s+6"))));
        QVERIFY(text.contains(QRegularExpression(QStringLiteral("Total Call Points\\s+4"))));
    }

    void reportsErrors_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("message");
        // The message lists the stations that the server holds.
        QTest::newRow("unknown station")
            << QStringList{"list", "--station", "Ward C"} << 1
            << "no station is called \"Ward C\"; stations: Ward A, Ward B";
        // Refused with exit 1, not the 2 of a missing database, so this check comes before the
        // database path is used.
        QTest::newRow("a station of a station's own database")
            << QStringList{"list", "--station", "Ward A", "--database", "/nonexistent"} << 1
            << "--station needs --central";
        // Names a socket folder that does not exist; this gives exit 2, like a missing database.
        QTest::newRow("no server")
            << QStringList{"list", "--central", "host=/nonexistent dbname=corvalo"} << 2
            << "The central server cannot be reached";
        // Said to the manager who runs it, not to a station.
        QTest::newRow("a log-in refused")
            << QStringList{"list", "--central", m_server.connection(QStringLiteral("nobody"))} << 2
            << "The central server refused your log-in";
        // A password in the connection text is refused with exit 1, and reportsErrors checks it is
        // not repeated on standard error.
        QTest::newRow("a password on the command line")
            << QStringList{"list", "--central", "host=/tmp password=secret"} << 1
            << "keep the password in ~/.pgpass";
    }

    void reportsErrors()
    {
        QFETCH(QStringList, arguments);
        QFETCH(const int, exitCode);
        QFETCH(const QString, message);
        // A row naming neither --central nor --database gets the manager's connection. Every row
        // gets a CSV path, so no row fails for lack of output.
        if (!arguments.contains(QStringLiteral("--central")) &&
            !arguments.contains(QStringLiteral("--database")))
            arguments += central();
        const ToolOutcome outcome =
            runTool(arguments + QStringList{"--csv", m_out.filePath(QStringLiteral("no.csv"))});
        QCOMPARE(outcome.exitCode, exitCode);
        QVERIFY2(outcome.err.contains(message), qPrintable(outcome.err));
        // Whatever the message, standard error must never repeat the password given on the command
        // line.
        QVERIFY(!outcome.err.contains(QLatin1String("secret")));
    }
};

// QtTest entry point with a QCoreApplication, so no widgets are created.
QTEST_GUILESS_MAIN(tst_CorvaloReportCentral)
#include "tst_corvaloreportcentral.moc"

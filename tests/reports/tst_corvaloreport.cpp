/*
 * Runs the corvalo-report tool through runTool against databases built by ReportFixture, then
 * checks its exit code, its standard error and the PDF text and CSV lines it writes. initTestCase
 * fills one shared fixture. The range, quick-pick and error tests read that fixture, while tests
 * that need other data build a fixture of their own. Every output file goes to one temporary
 * folder, and the settings the tool reads come from a TestConfigFolder. Expected figures are
 * worked by hand from the calls inserted. CSV text is split on CR LF, so each expected list ends
 * with an empty item after the last line ending.
 */
#include "base/version.h"
#include "reportfixture.h"
#include "reports/reportperiod.h"
#include "reporttool.h"
#include "store/schema.h"
#include "store/storedtime.h"
#include "testconfigfolder.h"

#include <QDir>
#include <QLocale>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <optional>

// Each slot is one QtTest case; a slot ending in _data feeds rows to the slot of the same name
// without that suffix.
class tst_CorvaloReport : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void writesPdfAndCsvForARange();
    void writesEveryRowOfALongReportInOrder();
    void takesAQuickPick_data();
    void takesAQuickPick();
    void takesATimeTheClocksSkip();
    void takesANewQuickPickFromAnOlderDatabase();
    void writesResponseTimesOfTheLastSevenDays();
    void responseTimesTarget_data();
    void responseTimesTarget();
    void reportsErrors_data();
    void reportsErrors();
    void explainsItself();

private:
    // Read by the tests that rely on initTestCase's calls; reportsErrors also points the tool at
    // this fixture's database when a row names none.
    ReportFixture m_fixture;
    // One folder for every file the tool writes; tests that reuse a file name write over the
    // earlier file.
    QTemporaryDir m_out;
    TestConfigFolder m_config; // the settings the program reads, none of the user's
};

void tst_CorvaloReport::initTestCase()
{
    // Each call is number|name|type|start|end. Room 1 took 100, 110 and 121 s: 331 s in all, and a
    // 110.33 s average that is shown as 110 s. Bed 12 took 187 s and @Lounge took 30 s. All five
    // start inside the early-December range of writesPdfAndCsvForARange.
    m_fixture.addCalls({"0001|Room 1|NN|2026-12-02 10:00:00|2026-12-02 10:01:40",
                        "0001|Room 1|NN|2026-12-03 10:00:00|2026-12-03 10:01:50",
                        "0001|Room 1|NN|2026-12-04 10:00:00|2026-12-04 10:02:01",
                        "0012|Bed 12|NA|2026-12-05 09:00:00|2026-12-05 09:03:07",
                        "0013|@Lounge|NN|2026-12-06 09:00:00|2026-12-06 09:00:30"});
    // Bed 12 is also stored as a call point, given as number|name.
    m_fixture.addCallPoints({"0012|Bed 12"});
    // A 65 s Bed 12 call starting one day before now, for the Last 7 Days quick pick to find; both
    // times go in as StoredTime text.
    const QDateTime recent = QDateTime::currentDateTime().addDays(-1);
    m_fixture.addCalls(
        {QStringLiteral("0012|Bed 12|NA|%1|%2")
             .arg(StoredTime::toText(recent), StoredTime::toText(recent.addSecs(65)))});
}

void tst_CorvaloReport::writesPdfAndCsvForARange()
{
    // The range covers the five December calls. The run must exit with 0 and also leave standard
    // error empty.
    const QString pdf = m_out.filePath(QStringLiteral("statistics.pdf"));
    const QString csv = m_out.filePath(QStringLiteral("statistics.csv"));
    const ToolOutcome outcome =
        runTool({"statistics", "--from", "2026-12-01 00:00:00", "--to", "2026-12-11 23:59:59",
                 "--database", m_fixture.db.path(), "--pdf", pdf, "--csv", csv});
    QVERIFY2(outcome.exitCode == 0, qPrintable(outcome.err));
    QVERIFY2(outcome.err.isEmpty(), qPrintable(outcome.err)); // nothing for cron to mail

    const QString text = pdfText(pdf);
    QVERIFY(text.contains(QStringLiteral("Reporting Dates: 01/Dec/2026 00:00:00 to")));
    // Room 1's row: 3 calls, 331 s shown as 5:31, and the 110 s average shown as 1:50.
    QVERIFY(text.contains(QRegularExpression(QStringLiteral("Room 1\\s+NN\\s+3\\s+5:31\\s+1:50"))));
    QVERIFY(text.contains(QStringLiteral("1 of 1")));

    QFile file(csv);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // Lines end with CR LF, so splitting leaves an empty last item after the final ending.
    const QStringList lines = QString::fromLatin1(file.readAll()).split(QStringLiteral("\r\n"));
    // Rows come as @Lounge, Bed 12, Room 1, and @Lounge is written with a leading apostrophe. Each
    // time appears as m:ss and again in seconds, for example 187 s as 3:07.
    QCOMPARE(lines, QStringList({"Call Point,Assist Type,Number of Calls,Total Response Time,"
                                 "Total Response Time (seconds),Average Response Time,Average "
                                 "Response Time (seconds)",
                                 "'@Lounge,NN,1,0:30,30,0:30,30", "Bed 12,NA,1,3:07,187,3:07,187",
                                 "Room 1,NN,3,5:31,331,1:50,110", ""}));
}

// Rows leave as they are read, never all held at once: each of many in its place.
void tst_CorvaloReport::writesEveryRowOfALongReportInOrder()
{
    // A fixture of its own, so the 5000 calls stay out of the shared database.
    ReportFixture fixture;
    QStringList calls;
    // The expected CSV is built in the same loop that makes the calls, one row per call.
    QStringList expected{"Call Point,Assist Type,Call Start,Call End,Response Time,Response Time "
                         "(seconds)"};
    const QDateTime first = StoredTime::fromText(QStringLiteral("2026-11-01 00:00:00"));
    // Call i starts 300*i s after the first call, lasts i % 200 s and is on call point i % 37. For
    // i = 137 that is Room 26, number 0026, starting at 11:25:00 and ending at 11:27:17, which
    // gives a row of 2:17 and 137.
    for (int i = 0; i < 5000; ++i) {
        const QString start = StoredTime::toText(first.addSecs(300 * i));
        const QString end = StoredTime::toText(first.addSecs(300 * i + i % 200));
        const QString name = QStringLiteral("Room %1").arg(i % 37);
        calls.append(QStringLiteral("%1|%2|NN|%3|%4")
                         .arg(QString::number(i % 37).rightJustified(4, QLatin1Char('0')), name,
                              start, end));
        // Minutes are not padded and seconds always take two digits: 137 s gives 2:17 and 5 s
        // gives 0:05.
        expected.append(QStringLiteral("%1,NN,%2,%3,%4:%5,%6")
                            .arg(name, start, end)
                            .arg(i % 200 / 60)
                            .arg(i % 200 % 60, 2, 10, QLatin1Char('0'))
                            .arg(i % 200));
    }
    // The 5000 inserts go into one transaction, which is committed before the tool opens the
    // database.
    fixture.db.connection().transaction();
    fixture.addCalls(calls);
    fixture.db.connection().commit();
    const QString csv = m_out.filePath(QStringLiteral("long.csv"));
    // The last call starts 1,499,700 s (about 17 days) after the first one, well inside the range,
    // so every call is expected, in start order.
    const ToolOutcome outcome =
        runTool({"all-activity", "--from", "2026-11-01 00:00:00", "--to", "2026-12-31 23:59:59",
                 "--database", fixture.db.path(), "--csv", csv});
    QVERIFY2(outcome.exitCode == 0, qPrintable(outcome.err));
    QFile file(csv);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The whole file is compared as one string, so any missing, extra or misplaced row fails the
    // test.
    QCOMPARE(QString::fromLatin1(file.readAll()), expected.join("\r\n") + "\r\n");
}

void tst_CorvaloReport::takesAQuickPick_data()
{
    // The same quick pick written in two cases; both must select the same period.
    QTest::addColumn<QString>("period");

    QTest::newRow("as written") << "Last 7 Days";
    QTest::newRow("in another case") << "last 7 DAYS";
}

void tst_CorvaloReport::takesAQuickPick()
{
    QFETCH(QString, period);

    // Call point 12 with assist calls only. Of the shared calls, the Bed 12 call of one day ago is
    // the one expected within the last seven days.
    const QString csv = m_out.filePath(QStringLiteral("activity.csv"));
    const ToolOutcome outcome =
        runTool({"activity", "--call-point", "12", "--period", period, "--calls", "assist",
                 "--database", m_fixture.db.path(), "--csv", csv});
    QVERIFY2(outcome.exitCode == 0, qPrintable(outcome.err));
    QFile file(csv);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromLatin1(file.readAll()).split(QStringLiteral("\r\n"));
    // Header, one row and the empty item after the last CR LF make three.
    QCOMPARE(lines.size(), 3); // the header, the recent call, and the end of the last line
    QVERIFY(lines[1].startsWith(QStringLiteral("Bed 12,NA,")));
    // The 65 s call is shown as 1:05 and again as 65.
    QVERIFY(lines[1].endsWith(QStringLiteral(",1:05,65")));
}

// America/Santiago skips 00:00 to 00:59:59 on 6 September 2026: a range from midnight is
// taken as written, as the stored times compare.
void tst_CorvaloReport::takesATimeTheClocksSkip()
{
    // Only the second call starts on the 6th: the first starts the evening before and ends inside
    // the day, so it is left out.
    ReportFixture fixture;
    fixture.addCalls({"0001|Room 1|NN|2026-09-05 23:50:00|2026-09-06 01:00:00",
                      "0001|Room 1|NN|2026-09-06 01:10:00|2026-09-06 01:11:40"});
    const QString pdf = m_out.filePath(QStringLiteral("skipped.pdf"));
    // runTool's last argument runs the tool in America/Santiago. A --to given as a date alone is
    // taken to the end of that day, as the 23:59:59 (Inclusive) text checks.
    const ToolOutcome outcome =
        runTool({"statistics", "--from", "2026-09-06 00:00:00", "--to", "2026-09-06", "--database",
                 fixture.db.path(), "--pdf", pdf},
                QStringLiteral("America/Santiago"));
    QVERIFY2(outcome.exitCode == 0, qPrintable(outcome.err));
    const QString text = pdfText(pdf);
    QVERIFY2(text.contains(QStringLiteral("Reporting Dates: 06/Sep/2026 00:00:00 to")),
             qPrintable(text));
    QVERIFY(text.contains(QStringLiteral("06/Sep/2026 23:59:59 (Inclusive)")));
    // One call of 100 s, shown as 1:40.
    QVERIFY(text.contains(QRegularExpression(QStringLiteral("Room 1\\s+NN\\s+1\\s+1:40"))));
}

// "Last Week" came after the first databases; a job may run before the station has started
// on its database since.
void tst_CorvaloReport::takesANewQuickPickFromAnOlderDatabase()
{
    // This deletes the quick picks with an ID above 7 and sets the stored DatabaseVersion to one
    // below Schema::NewQuickPicks. The tool must still accept Last Week against such a database
    // and write the CSV.
    ReportFixture fixture;
    QSqlQuery query(fixture.db.connection());
    QVERIFY(query.exec("DELETE FROM QuickPicks WHERE QuickPickID > 7"));
    QVERIFY(query.exec(
        QStringLiteral("UPDATE Settings SET DatabaseVersion = %1").arg(Schema::NewQuickPicks - 1)));
    const QString csv = m_out.filePath(QStringLiteral("week.csv"));
    const ToolOutcome outcome =
        runTool({"audit", "--period", "Last Week", "--database", fixture.db.path(), "--csv", csv});
    QVERIFY2(outcome.exitCode == 0, qPrintable(outcome.err));
    QVERIFY(QFile::exists(csv));
}

namespace {

// Calls of the last seven days and of the seven before, days back from today.
QStringList recentCalls(const QDate &today = QDate::currentDate())
{
    // Builds number|name|type|start|end. The start is the given time of day, in UTC, on the day
    // daysBack before today. A negative length writes open as the end, marking a call that has not
    // been answered.
    const auto call = [&today](int daysBack, const char *point, const char *time, int seconds) {
        const QDateTime start(today.addDays(-daysBack), QTime::fromString(QLatin1String(time)),
                              Qt::UTC);
        return QStringLiteral("%1|%2|%3")
            .arg(QLatin1String(point), StoredTime::toText(start),
                 seconds < 0 ? QStringLiteral("open") : StoredTime::toText(start.addSecs(seconds)));
    };
    // The last seven days run from today-6 to today and the seven before them from today-13 to
    // today-7. Days 1 and 2 fall in the first span, days 9 and 10 in the second, and day 14 in
    // neither. The Sluice call of day 3 has no end.
    return {
        call(2, "0009|Room 9|NN", "09:00:00", 60),  call(2, "0009|Room 9|NN", "09:20:00", 100),
        call(1, "0022|Bed 22|NA", "22:00:00", 30),  call(3, "0012|=Sluice|NN", "10:00:00", -1),
        call(9, "0009|Room 9|NN", "10:00:00", 120), call(10, "0009|Room 9|NN", "10:00:00", 1000),
        call(14, "0009|Room 9|NN", "10:00:00", 500)}; // before both weeks
}

// When the file cannot be opened, this stops the whole run with qFatal instead of returning an
// empty list. The last item returned is empty, from the final CR LF.
QStringList csvLines(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("no CSV file");
    return QString::fromLatin1(file.readAll()).split(QStringLiteral("\r\n"));
}

} // namespace

// Three calls answered in the last seven days (60, 100 and 30 s) and one still open; two in
// the seven days before (120 and 1000 s).
void tst_CorvaloReport::writesResponseTimesOfTheLastSevenDays()
{
    const QString pdf = m_out.filePath(QStringLiteral("response.pdf"));
    const QString csv = m_out.filePath(QStringLiteral("response.csv"));
    // An optional, so that emplace on each pass destroys the previous database and builds a fresh
    // one.
    std::optional<ReportFixture> fixture;
    QDate today;
    ToolOutcome outcome;
    do { // again if midnight came while the program ran: the days below are today's
        today = QDate::currentDate();
        fixture.emplace();
        fixture->addCalls(recentCalls(today));
        outcome = runTool({"response-times", "--period", "Last 7 Days", "--database",
                           fixture->db.path(), "--pdf", pdf, "--csv", csv});
    } while (QDate::currentDate() != today);
    QVERIFY2(outcome.exitCode == 0, qPrintable(outcome.err));
    QVERIFY2(outcome.err.isEmpty(), qPrintable(outcome.err));

    // This week's calls took 30, 60 and 100 s; the week before's took 120 and 1000 s. The medians
    // are 60 against 120, since of two calls the lower is shown. The means are 63 (190/3) against
    // 560, a change of -497 s, shown as -8:17. The 90th percentiles are 100 against 1000. Against
    // the 120 s target, 3 of 3 calls are within this week and 1 of 2 the week before, because a
    // call of exactly 120 s counts as within.
    const QString text = pdfText(pdf);
    for (const QString &line :
         {QStringLiteral("Reporting Dates: %1 00:00:00 to")
              .arg(ReportPeriod::dateText(today.addDays(-6))),
          QStringLiteral("Calls answered\\s+3\\s+2\\s+\\+1"),
          QStringLiteral("Median response\\s+1:00\\s+2:00\\s+-1:00"),
          QStringLiteral("Mean response\\s+1:03\\s+9:20\\s+-8:17"),
          QStringLiteral("90th percentile response\\s+1:40\\s+16:40\\s+-15:00"),
          QStringLiteral("Answered within the target \\(2:00\\)\\s+100\\.0% \\(3\\)\\s+"
                         "50\\.0% \\(1\\)\\s+\\+50\\.0 points"),
          QStringLiteral("Still open, not counted\\s+1\\s+0\\s+\\+1")})
        QVERIFY2(text.contains(QRegularExpression(line)), qPrintable(line + "\n" + text));

    // The CSV gives the same figures in seconds, with the change as a third column. The date, hour
    // and weekday rows hold Room 9's two calls of day 2 (60 + 100 = 160 s) or Bed 22's 30 s call.
    // Weekday names come from QLocale::c(), so they are English whatever the system locale. The
    // call point rows give number, name, calls, total, calls over the target, shortest and
    // longest.
    const QStringList lines = csvLines(csv);
    for (const QString &line :
         {QStringLiteral("From,%1 00:00:00,%2 00:00:00,")
              .arg(today.addDays(-6).toString(Qt::ISODate),
                   today.addDays(-13).toString(Qt::ISODate)),
          QStringLiteral("Calls answered,3,2,1"),
          QStringLiteral("Median response (seconds),60,120,-60"),
          QStringLiteral("Mean response (seconds),63,560,-497"),
          QStringLiteral("90th percentile response (seconds),100,1000,-900"),
          QStringLiteral("Within target (%),100,50,50"),
          QStringLiteral("Longest call: call point,Room 9,Room 9,"),
          QStringLiteral("Still open (not counted),1,0,1"),
          QStringLiteral("%1,2,2,100,0,60,100,100,160")
              .arg(today.addDays(-2).toString(Qt::ISODate)),
          QStringLiteral("09:00,2,2,100,0,60,100,100,160"),
          QStringLiteral("22:00,1,1,100,0,30,30,30,30"),
          QStringLiteral("%1,2,2,100,0,60,100,100,160")
              .arg(QLocale::c().dayName(today.addDays(-2).dayOfWeek())),
          QStringLiteral("0009,Room 9,2,160,0,60,100"), QStringLiteral("0022,Bed 22,1,30,0,30,30")})
        QVERIFY2(lines.contains(line), qPrintable(line + "\n" + lines.join(QLatin1Char('\n'))));

    // Assist calls only: this week holds Bed 22's NA call alone, the week before holds none, and
    // the CSV file is written over.
    const ToolOutcome assist = runTool({"response-times", "--period", "last 7 days", "--calls",
                                    "assist", "--database", fixture->db.path(), "--csv", csv});
    QVERIFY2(assist.exitCode == 0, qPrintable(assist.err));
    QVERIFY(csvLines(csv).contains(QStringLiteral("Calls answered,1,0,1")));
}

void tst_CorvaloReport::responseTimesTarget_data()
{
    // Each row sets the stored ResponseTarget, may add --target, and names one expected CSV line
    // and the exact standard error.
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("within"); // the CSV's line
    QTest::addColumn<QString>("said");   // on standard error

    // Nothing stored, so the 120 s default applies. This week 30, 60 and 100 s are within (3); the
    // week before only the 120 s call is (1); the change is 2.
    QTest::newRow("by default") << "" << QStringList() << "Within target,3,1,2"
                                << "";
    // A stored 60: this week 30 and 60 s are within, since a call equal to the target counts as
    // within, and none of the week before's calls are.
    QTest::newRow("as stored") << "60" << QStringList() << "Within target,2,0,2"
                               << "";
    // A --target of 100 overrides the stored 60: all three of this week's calls are within, and
    // the 120 s call is now over.
    QTest::newRow("as given") << "60" << QStringList{"--target", "100"} << "Within target,3,0,3"
                              << "";
    // An unusable stored value is named on standard error together with the 120 used in its place,
    // and the figures match the default row.
    QTest::newRow("stored, unusable")
        << "soon" << QStringList() << "Within target,3,1,2"
        << "corvalo-report: The stored setting Reports/ResponseTarget = 'soon' cannot be used; 120 "
           "is used instead.\n";
    // A usable --target with the same unusable stored value writes no message, and only the 30 s
    // call is within.
    QTest::newRow("stored, unusable, but given")
        << "soon" << QStringList{"--target", "30"} << "Within target,1,0,1"
        << "";
}

void tst_CorvaloReport::responseTimesTarget()
{
    QFETCH(QString, stored);
    QFETCH(QStringList, arguments);
    QFETCH(QString, within);
    QFETCH(QString, said);

    ReportFixture fixture;
    // A fresh database for each row, with calls dated back from today.
    fixture.addCalls(recentCalls());
    {
        // QSettings writes the file when it leaves this scope, which is before the tool starts and
        // reads it.
        QSettings settings(QDir(m_config.path()).filePath(QStringLiteral("Corvalo/Corvalo.conf")),
                           QSettings::IniFormat);
        settings.setValue(QStringLiteral("Reports/ResponseTarget"), stored);
    }
    const QString csv = m_out.filePath(QStringLiteral("target.csv"));
    // The row's extra arguments go after the common ones.
    const ToolOutcome outcome = runTool(QStringList{"response-times", "--period", "Last 7 Days",
                                                "--database", fixture.db.path(), "--csv", csv} +
                                    arguments);
    QVERIFY2(outcome.exitCode == 0, qPrintable(outcome.err));
    // Compared whole, so any message fails a row that expects none.
    QCOMPARE(outcome.err, said);
    QVERIFY2(csvLines(csv).contains(within), qPrintable(csvLines(csv).join(QLatin1Char('\n'))));
}

void tst_CorvaloReport::reportsErrors_data()
{
    // Exit codes as the rows expect them: 1 for a bad command line, 2 for a database that is not
    // there, and 3 for a file that cannot be written.
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("message");

    // No row may create this file; reportsErrors checks after each row that it is still absent.
    const QString out = QStringLiteral("/tmp/corvalo-report-never-written.pdf");
    QTest::newRow("unknown report")
        << QStringList{"weekly", "--pdf", out} << 1 << "unknown report \"weekly\"";
    QTest::newRow("bad date")
        << QStringList{"statistics", "--from", "2026-13-01 00:00:00", "--to", "2026-12-11 23:59:59",
                       "--pdf",      out}
        << 1 << "not a date and time: \"2026-13-01 00:00:00\"";
    QTest::newRow("no range") << QStringList{"audit", "--pdf", out} << 1
                              << "give --from and --to, or --period";
    QTest::newRow("unknown period")
        << QStringList{"audit", "--period", "Fortnight", "--pdf", out} << 1
        << "no quick pick is called \"Fortnight\"; quick picks: "
           "Today, Yesterday and Today, Last 7 Days, Last 30 Days, "
           "This Month, Last 8 Hours, Last 24 Hours, Yesterday, Last "
           "Week, Last Month";
    QTest::newRow("no output") << QStringList{"list"} << 1 << "give --pdf FILE and/or --csv FILE";
    QTest::newRow("activity without a call point")
        << QStringList{"activity", "--period", "Today", "--pdf", out} << 1
        << "activity needs --call-point";
    // Only the start of this message is fixed.
    QTest::newRow("bad call point")
        << QStringList{"activity", "--call-point", "12a", "--period", "Today", "--pdf", out} << 1
        << "--call-point: ";
    QTest::newRow("bad call type") << QStringList{"list", "--calls", "urgent", "--pdf", out} << 1
                                   << "--calls takes all, normal or assist";
    QTest::newRow("no target")
        << QStringList{"response-times", "--period", "Today", "--target", "0", "--pdf", out} << 1
        << "--target takes a whole number of seconds from 1 to 86400";
    QTest::newRow("a target elsewhere")
        << QStringList{"statistics", "--period", "Today", "--target", "60", "--pdf", out} << 1
        << "--target is for response-times only";
    QTest::newRow("missing database")
        << QStringList{"list", "--database", "/nonexistent/Corvalo.mdb", "--pdf", out} << 2
        << "no database at /nonexistent/Corvalo.mdb";
    QTest::newRow("unwritable file") << QStringList{"list", "--pdf", "/nonexistent/folder/list.pdf"}
                                     << 3 << "cannot write /nonexistent/folder/list.pdf";
}

void tst_CorvaloReport::reportsErrors()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QString, message);

    // A row that names no database gets the shared fixture's database.
    if (!arguments.contains(QStringLiteral("--database")))
        arguments << QStringLiteral("--database") << m_fixture.db.path();
    const ToolOutcome outcome = runTool(arguments);
    QCOMPARE(outcome.exitCode, exitCode);
    QVERIFY2(outcome.err.contains(message), qPrintable(outcome.err));
    QVERIFY(!QFile::exists(QStringLiteral("/tmp/corvalo-report-never-written.pdf")));
}

void tst_CorvaloReport::explainsItself()
{
    // Both --help and --version exit with 0 and write to standard output.
    const ToolOutcome outcome = runTool({"--help"});
    QCOMPARE(outcome.exitCode, 0);
    // The help lists all six report names in this order.
    QVERIFY(outcome.out.contains(
        QStringLiteral("statistics, activity, all-activity, list, audit, response-times")));
    QVERIFY(outcome.out.contains(QStringLiteral("--period")));
    QVERIFY(outcome.out.contains(QStringLiteral("--target <seconds>")));

    const ToolOutcome version = runTool({"--version"});
    QCOMPARE(version.exitCode, 0);
    // The whole version line is compared, including its single line ending.
    QCOMPARE(version.out, QStringLiteral("corvalo-report %1\n").arg(Version::text()));
}

// QtTest entry point with a QCoreApplication, so no widgets are created.
QTEST_GUILESS_MAIN(tst_CorvaloReport)
#include "tst_corvaloreport.moc"

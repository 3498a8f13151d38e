#include "base/version.h"
#include "reportfixture.h"
#include "reporttool.h"
#include "store/storedtime.h"

#include <QTemporaryDir>
#include <QTest>

class tst_CorvaloReport : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void writesPdfAndCsvForARange();
    void takesAQuickPick_data();
    void takesAQuickPick();
    void takesATimeTheClocksSkip();
    void takesANewQuickPickFromAnOlderDatabase();
    void reportsErrors_data();
    void reportsErrors();
    void explainsItself();

private:
    ReportFixture m_fixture;
    QTemporaryDir m_out;
};

void tst_CorvaloReport::initTestCase()
{
    m_fixture.addCalls({"0001|Room 1|NN|2026-12-02 10:00:00|2026-12-02 10:01:40",
                        "0001|Room 1|NN|2026-12-03 10:00:00|2026-12-03 10:01:50",
                        "0001|Room 1|NN|2026-12-04 10:00:00|2026-12-04 10:02:01",
                        "0012|Bed 12|NA|2026-12-05 09:00:00|2026-12-05 09:03:07",
                        "0013|@Lounge|NN|2026-12-06 09:00:00|2026-12-06 09:00:30"});
    m_fixture.addCallPoints({"0012|Bed 12"});
    const QDateTime recent = QDateTime::currentDateTime().addDays(-1);
    m_fixture.addCalls(
        {QStringLiteral("0012|Bed 12|NA|%1|%2")
             .arg(StoredTime::toText(recent), StoredTime::toText(recent.addSecs(65)))});
}

void tst_CorvaloReport::writesPdfAndCsvForARange()
{
    const QString pdf = m_out.filePath(QStringLiteral("statistics.pdf"));
    const QString csv = m_out.filePath(QStringLiteral("statistics.csv"));
    const ToolOutcome outcome =
        runTool({"statistics", "--from", "2026-12-01 00:00:00", "--to", "2026-12-11 23:59:59",
                 "--database", m_fixture.db.path(), "--pdf", pdf, "--csv", csv});
    QVERIFY2(outcome.exitCode == 0, qPrintable(outcome.err));
    QVERIFY2(outcome.err.isEmpty(), qPrintable(outcome.err)); // nothing for cron to mail

    const QString text = pdfText(pdf);
    QVERIFY(text.contains(QStringLiteral("Reporting Dates: 01/Dec/2026 00:00:00 to")));
    QVERIFY(text.contains(QRegularExpression(QStringLiteral("Room 1\\s+NN\\s+3\\s+5:31\\s+1:50"))));
    QVERIFY(text.contains(QStringLiteral("1 of 1")));

    QFile file(csv);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromLatin1(file.readAll()).split(QStringLiteral("\r\n"));
    QCOMPARE(lines, QStringList({"Call Point,Assist Type,Number of Calls,Total Response Time,"
                                 "Total Response Time (seconds),Average Response Time,Average "
                                 "Response Time (seconds)",
                                 "'@Lounge,NN,1,0:30,30,0:30,30", "Bed 12,NA,1,3:07,187,3:07,187",
                                 "Room 1,NN,3,5:31,331,1:50,110", ""}));
}

void tst_CorvaloReport::takesAQuickPick_data()
{
    QTest::addColumn<QString>("period");

    QTest::newRow("as written") << "Last 7 Days";
    QTest::newRow("in another case") << "last 7 DAYS";
}

void tst_CorvaloReport::takesAQuickPick()
{
    QFETCH(QString, period);

    const QString csv = m_out.filePath(QStringLiteral("activity.csv"));
    const ToolOutcome outcome =
        runTool({"activity", "--call-point", "12", "--period", period, "--calls", "assist",
                 "--database", m_fixture.db.path(), "--csv", csv});
    QVERIFY2(outcome.exitCode == 0, qPrintable(outcome.err));
    QFile file(csv);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromLatin1(file.readAll()).split(QStringLiteral("\r\n"));
    QCOMPARE(lines.size(), 3); // the header, the recent call, and the end of the last line
    QVERIFY(lines[1].startsWith(QStringLiteral("Bed 12,NA,")));
    QVERIFY(lines[1].endsWith(QStringLiteral(",1:05,65")));
}

// America/Santiago skips 00:00 to 00:59:59 on 6 September 2026: a range from midnight is
// taken as written, as the stored times compare.
void tst_CorvaloReport::takesATimeTheClocksSkip()
{
    ReportFixture fixture;
    fixture.addCalls({"0001|Room 1|NN|2026-09-05 23:50:00|2026-09-06 01:00:00",
                      "0001|Room 1|NN|2026-09-06 01:10:00|2026-09-06 01:11:40"});
    const QString pdf = m_out.filePath(QStringLiteral("skipped.pdf"));
    const ToolOutcome outcome =
        runTool({"statistics", "--from", "2026-09-06 00:00:00", "--to", "2026-09-06", "--database",
                 fixture.db.path(), "--pdf", pdf},
                QStringLiteral("America/Santiago"));
    QVERIFY2(outcome.exitCode == 0, qPrintable(outcome.err));
    const QString text = pdfText(pdf);
    QVERIFY2(text.contains(QStringLiteral("Reporting Dates: 06/Sep/2026 00:00:00 to")),
             qPrintable(text));
    QVERIFY(text.contains(QStringLiteral("06/Sep/2026 23:59:59 (Inclusive)")));
    QVERIFY(text.contains(QRegularExpression(QStringLiteral("Room 1\\s+NN\\s+1\\s+1:40"))));
}

// "Last Week" came after the first databases; a job may run before the station has started
// on its database since.
void tst_CorvaloReport::takesANewQuickPickFromAnOlderDatabase()
{
    ReportFixture fixture;
    QSqlQuery query(fixture.db.connection());
    QVERIFY(query.exec("DELETE FROM QuickPicks WHERE QuickPickID > 7"));
    const QString csv = m_out.filePath(QStringLiteral("week.csv"));
    const ToolOutcome outcome =
        runTool({"audit", "--period", "Last Week", "--database", fixture.db.path(), "--csv", csv});
    QVERIFY2(outcome.exitCode == 0, qPrintable(outcome.err));
    QVERIFY(QFile::exists(csv));
}

void tst_CorvaloReport::reportsErrors_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("message");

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
    QTest::newRow("bad call point")
        << QStringList{"activity", "--call-point", "12a", "--period", "Today", "--pdf", out} << 1
        << "--call-point: ";
    QTest::newRow("bad call type") << QStringList{"list", "--calls", "urgent", "--pdf", out} << 1
                                   << "--calls takes all, normal or assist";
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

    if (!arguments.contains(QStringLiteral("--database")))
        arguments << QStringLiteral("--database") << m_fixture.db.path();
    const ToolOutcome outcome = runTool(arguments);
    QCOMPARE(outcome.exitCode, exitCode);
    QVERIFY2(outcome.err.contains(message), qPrintable(outcome.err));
    QVERIFY(!QFile::exists(QStringLiteral("/tmp/corvalo-report-never-written.pdf")));
}

void tst_CorvaloReport::explainsItself()
{
    const ToolOutcome outcome = runTool({"--help"});
    QCOMPARE(outcome.exitCode, 0);
    QVERIFY(
        outcome.out.contains(QStringLiteral("statistics, activity, all-activity, list, audit")));
    QVERIFY(outcome.out.contains(QStringLiteral("--period")));

    const ToolOutcome version = runTool({"--version"});
    QCOMPARE(version.exitCode, 0);
    QCOMPARE(version.out, QStringLiteral("corvalo-report %1\n").arg(Version::text()));
}

QTEST_GUILESS_MAIN(tst_CorvaloReport)
#include "tst_corvaloreport.moc"

/*
 * Checks the report queries against a scratch database: each test fills a ReportFixture with
 * calls, call points or audit entries given as pipe-separated text, runs runReportQuery with a
 * ReportParameters, and reads the rows through shownRows into comparable text. The cases cover
 * filtering, grouping, ordering and formatting of each report, column names, ranges over clock
 * changes in local time, reading while another connection writes, index use after a schema
 * upgrade, and call lengths measured as instants. shownColumns picks which columns of each report
 * take part in the comparison, and shownRows reads a result to its end.
 */
#include "reportfixture.h"
#include "reports/reportquery.h"
#include "store/database.h"
#include "store/recordwrite.h"
#include "store/schema.h"
#include "store/storedtime.h"

#include <QSqlError>
#include <QTest>

// These enums go into data-driven test columns, so QTest::addColumn and QFETCH need them declared
// as metatypes.
Q_DECLARE_METATYPE(ReportKind)
Q_DECLARE_METATYPE(CallTypeFilter)

// How a call came into the database.
enum class Stored { ByTheStation, WithoutOffsets, BeforeTheColumns };
// Chooses how a call is written in the clock-change test: through writeRecord, as bare text
// through the fixture, or as text after the offset columns have been dropped.
Q_DECLARE_METATYPE(Stored)

namespace {

// Parses the fixed test texts with the same StoredTime reader the program uses.
QDateTime at(const char *text)
{
    return StoredTime::fromText(QLatin1String(text));
}

// The columns each case compares, per report.
QStringList shownColumns(ReportKind kind)
{
    // Only these columns are compared, so a report may carry more columns, and reorder them,
    // without breaking the row cases.
    switch (kind) {
    case ReportKind::CallPointStatistics:
        return {"CallPoint", "CallCode", "CountOfTransID", "TotalTimeLength", "AverageCall"};
    case ReportKind::CallPointActivity:
    case ReportKind::AllCallPointsActivity:
        return {"CallPointCode", "CallCode", "CallStart", "CallEnd", "Seconds", "TotalTimeLength"};
    case ReportKind::CallPointList:
        return {"Value", "DisplayValue"};
    case ReportKind::AppActivity:
        return {"TimeDateStamp", "Action"};
    case ReportKind::ResponseTimes:
        // With an empty list, each ResponseTimes row would compare as an empty string.
        break; // no rows: its figures have tests of their own
    }
    return {};
}

// Reads the reader to its end and turns each row into one text, fields joined by '|', in the order
// shownColumns lists them.
QStringList shownRows(ReportRowReader &rows, ReportKind kind)
{
    QStringList result;
    QVariantList row;
    while (rows.next(row)) {
        QStringList fields;
        for (const QString &column : shownColumns(kind)) {
            // Looks the column up by name each time, so the reader's column order does not matter;
            // an absent name gives index -1, and row.value then returns an empty QVariant, which
            // shows as an empty field.
            const QVariant value = row.value(rows.columns().indexOf(column));
            // Date-times are written back with StoredTime::toText, so they compare with the stored
            // wall-clock text; any other value uses QVariant::toString, which turns a number of
            // seconds such as 187 into "187".
            fields.append(value.typeId() == QMetaType::QDateTime
                              ? StoredTime::toText(value.toDateTime())
                              : value.toString());
        }
        result.append(fields.join(QLatin1Char('|')));
    }
    return result;
}

// The call lengths are 100, 110 and 121 seconds: 331 seconds in all, which shows as 5:31, with an
// average of 110.33 seconds, shown as 1:50.
const QStringList ThreeCalls = {
    "0001|Room 1|NN|2026-12-02 10:00:00|2026-12-02 10:01:40",
    "0001|Room 1|NN|2026-12-03 10:00:00|2026-12-03 10:01:50",
    "0001|Room 1|NN|2026-12-04 10:00:00|2026-12-04 10:02:01",
};

// Room 1 runs from 08:00 to 10:05, 7500 seconds, which shows as 125:00 because minutes do not roll
// over into hours; the Hall call has "open" as its end and is expected in no report.
const QStringList MixedCalls = {
    "0002|Bed 2|NA|2026-12-05 09:00:00|2026-12-05 09:03:07",
    "0001|Room 1|NN|2026-12-05 08:00:00|2026-12-05 10:05:00",
    "0002|Bed 2|NN|2026-12-05 11:00:00|2026-12-05 11:00:30",
    "0003|Hall|NA|2026-12-05 12:00:00|open",
};

} // namespace

class tst_ReportQuery : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void rows_data();
    void rows();
    void namesColumnsAsTheLayoutsUseThem_data();
    void namesColumnsAsTheLayoutsUseThem();
    void rangesFollowTheWallClockOverClockChanges_data();
    void rangesFollowTheWallClockOverClockChanges();
    void readsWhileAnotherConnectionWrites();
    void rangesUseTheIndexesAfterTheUpgrade_data();
    void rangesUseTheIndexesAfterTheUpgrade();
    void aCallAcrossTheClockChangeHasOneLengthInEveryReport_data();
    void aCallAcrossTheClockChangeHasOneLengthInEveryReport();
};

// Each row gives the data to store, the report and its parameters, and the expected rows as
// shownRows prints them.
void tst_ReportQuery::rows_data()
{
    QTest::addColumn<QStringList>("calls");
    QTest::addColumn<QStringList>("callPoints");
    QTest::addColumn<QStringList>("audit");
    QTest::addColumn<ReportKind>("kind");
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<CallTypeFilter>("callType");
    QTest::addColumn<QString>("callPoint");
    QTest::addColumn<QStringList>("expected");

    // From and To are kept as text and parsed in rows(), so a row can swap them to give a range
    // that ends before it starts.
    const QString december = "2026-12-01 00:00:00";
    const QString endOfDecember = "2026-12-31 23:59:59";
    const QStringList none;
    using K = ReportKind;
    using F = CallTypeFilter;

    QTest::newRow("statistics of 100, 110 and 121 seconds")
        << ThreeCalls << none << none << K::CallPointStatistics << december << endOfDecember
        << F::All << "" << QStringList{"Room 1|NN|3|5:31|1:50"};
    // Lists are grouped by call point name and call code, and ordered by name, so Bed 2 comes
    // first; the Bed 2 NA and Bed 2 NN calls stay in separate rows.
    QTest::newRow("statistics: lengths, groups, order by name, open call left out")
        << MixedCalls << none << none << K::CallPointStatistics << december << endOfDecember
        << F::All << ""
        << QStringList{"Bed 2|NA|1|3:07|3:07", "Bed 2|NN|1|0:30|0:30", "Room 1|NN|1|125:00|125:00"};
    QTest::newRow("statistics: normal calls only")
        << MixedCalls << none << none << K::CallPointStatistics << december << endOfDecember
        << F::Normal << "" << QStringList{"Bed 2|NN|1|0:30|0:30", "Room 1|NN|1|125:00|125:00"};
    QTest::newRow("statistics: assist calls only")
        << MixedCalls << none << none << K::CallPointStatistics << december << endOfDecember
        << F::Assist << "" << QStringList{"Bed 2|NA|1|3:07|3:07"};
    // The lowercase "annex" sorts before "Room 1", which it would not do in a plain byte order;
    // call point 0009, which has an empty name, has no row at all.
    QTest::newRow("statistics: ordered without regard to case, empty names dropped")
        << QStringList{"0001|Room 1|NN|2026-12-02 10:00:00|2026-12-02 10:00:10",
                       "0001|Room 1|NN|2026-12-02 11:00:00|2026-12-02 11:00:20",
                       "0009||NN|2026-12-02 12:00:00|2026-12-02 12:00:20",
                       "0008|annex|NN|2026-12-02 12:00:00|2026-12-02 12:00:20"}
        << none << none << K::CallPointStatistics << december << endOfDecember << F::All << ""
        << QStringList{"annex|NN|1|0:20|0:20", "Room 1|NN|2|0:30|0:15"};
    // The lengths are 119 and 120 seconds, 239 in all, shown as 3:59; the average of 119.5 seconds
    // shows as 2:00, so it is rounded and not cut down to 1:59.
    QTest::newRow("statistics: an average that rounds to a whole minute")
        << QStringList{"0001|Room 1|NN|2026-12-02 10:00:00|2026-12-02 10:01:59",
                       "0001|Room 1|NN|2026-12-03 10:00:00|2026-12-03 10:02:00"}
        << none << none << K::CallPointStatistics << december << endOfDecember << F::All << ""
        << QStringList{"Room 1|NN|2|3:59|2:00"};
    // The end is 23:59:59.600: statistics still count the call against To at 23:59:59, and its
    // length of 59.6 seconds shows as 0:59.
    QTest::newRow("statistics: the end compared to the whole second")
        << QStringList{"0001|Room 1|NN|2026-12-31 23:59:00|2026-12-31 23:59:59.600"} << none << none
        << K::CallPointStatistics << december << endOfDecember << F::All << ""
        << QStringList{"Room 1|NN|1|0:59|0:59"};
    // The same call is left out of activity, whose stored end of 23:59:59.600 is later than To.
    QTest::newRow("activity: the stored end compared as it is")
        << QStringList{"0001|Room 1|NN|2026-12-31 23:59:00|2026-12-31 23:59:59.600"} << none << none
        << K::AllCallPointsActivity << december << endOfDecember << F::All << "" << QStringList{};
    // A call that starts one second before From is dropped, and so is one that ends one second
    // after To; a call that starts exactly at From or ends exactly at To is kept.
    QTest::newRow("activity: both ends inclusive to the second")
        << QStringList{"0001|Room 1|NN|2026-12-01 00:00:00|2026-12-01 00:00:05",
                       "0001|Room 1|NN|2026-11-30 23:59:59|2026-12-01 00:00:05",
                       "0002|Bed 2|NA|2026-12-31 23:59:00|2026-12-31 23:59:59",
                       "0002|Bed 2|NA|2026-12-31 23:59:00|2027-01-01 00:00:00"}
        << none << none << K::AllCallPointsActivity << december << endOfDecember << F::All << ""
        << QStringList{"0001|NN|2026-12-01 00:00:00|2026-12-01 00:00:05|5|0:05",
                       "0002|NA|2026-12-31 23:59:00|2026-12-31 23:59:59|59|0:59"};
    QTest::newRow("activity: all call points ordered by start, open call left out")
        << MixedCalls << none << none << K::AllCallPointsActivity << december << endOfDecember
        << F::All << ""
        << QStringList{"0001|NN|2026-12-05 08:00:00|2026-12-05 10:05:00|7500|125:00",
                       "0002|NA|2026-12-05 09:00:00|2026-12-05 09:03:07|187|3:07",
                       "0002|NN|2026-12-05 11:00:00|2026-12-05 11:00:30|30|0:30"};
    QTest::newRow("activity: assist calls only")
        << MixedCalls << none << none << K::AllCallPointsActivity << december << endOfDecember
        << F::Assist << ""
        << QStringList{"0002|NA|2026-12-05 09:00:00|2026-12-05 09:03:07|187|3:07"};
    QTest::newRow("activity: one call point by its number, normal calls only")
        << MixedCalls << none << none << K::CallPointActivity << december << endOfDecember
        << F::Normal << "0002"
        << QStringList{"0002|NN|2026-12-05 11:00:00|2026-12-05 11:00:30|30|0:30"};
    QTest::newRow("activity: a call point with an empty name, by its number")
        << QStringList{"0009||NN|2026-12-02 12:00:00|2026-12-02 12:00:20"} << none << none
        << K::CallPointActivity << december << endOfDecember << F::All << "0009"
        << QStringList{"0009|NN|2026-12-02 12:00:00|2026-12-02 12:00:20|20|0:20"};
    QTest::newRow("activity: an empty directory gives no number and no rows")
        << MixedCalls << none << none << K::CallPointActivity << december << endOfDecember << F::All
        << "" << QStringList{};
    // The number is bound as a parameter, so the quotes and the OR are read as part of a call
    // point code that no call has, and no rows come back.
    QTest::newRow("activity: a number is a value, never part of the statement")
        << MixedCalls << none << none << K::CallPointActivity << december << endOfDecember << F::All
        << "0001' OR '1'='1" << QStringList{};
    QTest::newRow("activity: From after To selects nothing")
        << MixedCalls << none << none << K::AllCallPointsActivity << endOfDecember << december
        << F::All << "" << QStringList{};
    QTest::newRow("statistics: From after To selects nothing")
        << MixedCalls << none << none << K::CallPointStatistics << endOfDecember << december
        << F::All << "" << QStringList{};
    // The list ignores the range, even with From after To, and it also ignores the call type and
    // the number; its rows come back in the order they were added here.
    QTest::newRow("list: the whole directory whatever the parameters")
        << none << QStringList{"0002|Bed 2", "0001|Room 1", "0003|"} << none << K::CallPointList
        << endOfDecember << december << F::Assist << "0001"
        << QStringList{"0002|Bed 2", "0001|Room 1", "0003|"};
    QTest::newRow("audit: entries within the range, ends inclusive")
        << none << none
        << QStringList{"2026-11-30 23:59:59|Before", "2026-12-01 00:00:00|Started Corvalo",
                       "2026-12-31 23:59:59|Close Corvalo", "2027-01-01 00:00:00|After"}
        << K::AppActivity << december << endOfDecember << F::Normal << ""
        << QStringList{"2026-12-01 00:00:00|Started Corvalo", "2026-12-31 23:59:59|Close Corvalo"};
}

// A fresh fixture for each row keeps the rows independent; a query error fails the row with the
// database's message.
void tst_ReportQuery::rows()
{
    QFETCH(QStringList, calls);
    QFETCH(QStringList, callPoints);
    QFETCH(QStringList, audit);
    QFETCH(ReportKind, kind);
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(CallTypeFilter, callType);
    QFETCH(QString, callPoint);
    QFETCH(QStringList, expected);

    ReportFixture fixture;
    fixture.addCalls(calls);
    fixture.addCallPoints(callPoints);
    fixture.addAudit(audit);

    const ReportParameters parameters{
        kind, {StoredTime::fromText(from), StoredTime::fromText(to)}, callType, callPoint};
    ReportResult result = runReportQuery(fixture.db.connection(), parameters);
    QVERIFY2(result.ok(), qPrintable(result.error));
    QCOMPARE(shownRows(*result.rows, kind), expected);
}

// The full column lists, in order, as the report layouts look them up by name.
void tst_ReportQuery::namesColumnsAsTheLayoutsUseThem_data()
{
    QTest::addColumn<ReportKind>("kind");
    QTest::addColumn<QStringList>("columns");

    QTest::newRow("statistics") << ReportKind::CallPointStatistics
                                << QStringList{"CallPoint",
                                               "CallCode",
                                               "Seconds",
                                               "Minutes",
                                               "TrueSeconds",
                                               "TotalTimeLength",
                                               "CountOfTransID",
                                               "AverageCallSeconds",
                                               "AverageCallMinutes",
                                               "AverageTrueSeconds",
                                               "AverageCallWholeSeconds",
                                               "AverageCall"};
    const QStringList activity = {"CallPointCode", "CallPoint",   "CallCode",
                                  "CallStart",     "CallEnd",     "Seconds",
                                  "Minutes",       "TrueSeconds", "TotalTimeLength"};
    QTest::newRow("one call point") << ReportKind::CallPointActivity << activity;
    QTest::newRow("all call points") << ReportKind::AllCallPointsActivity << activity;
    QTest::newRow("audit") << ReportKind::AppActivity << QStringList{"Action", "TimeDateStamp"};
    QTest::newRow("list") << ReportKind::CallPointList
                          << QStringList{"ID",    "Value", "DisplayValue", "CallPointType",
                                         "Zone1", "Zone2", "Zone3",        "Zone4",
                                         "Zone5", "Zone6"};
}

// The fixture is empty, so the column names have to come from the query itself and not from any
// row.
void tst_ReportQuery::namesColumnsAsTheLayoutsUseThem()
{
    QFETCH(ReportKind, kind);
    QFETCH(QStringList, columns);

    ReportFixture fixture;
    ReportResult result = runReportQuery(
        fixture.db.connection(),
        {kind, {at("2026-12-01 00:00:00"), at("2026-12-31 23:59:59")}, CallTypeFilter::All, {}});
    QVERIFY2(result.ok(), qPrintable(result.error));
    QCOMPARE(result.rows->columns(), columns);
}

// Each row runs under a named time zone on a day when the local clock goes back or skips an hour;
// the expected rows follow the wall-clock texts as written.
void tst_ReportQuery::rangesFollowTheWallClockOverClockChanges_data()
{
    QTest::addColumn<QByteArray>("zone");
    QTest::addColumn<ReportKind>("kind");
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<QStringList>("calls");
    QTest::addColumn<QStringList>("audit");
    QTest::addColumn<QStringList>("expected");

    using K = ReportKind;
    const QStringList none;
    // Europe/London repeats 01:00 to 01:59:59 on 25 October 2026.
    const QStringList backInLondon = {"0001|Room 1|NN|2026-10-25 01:20:00|2026-10-25 01:30:00",
                                      "0001|Room 1|NN|2026-10-25 01:50:00|2026-10-25 02:00:00"};
    // The two calls fall in the repeated hour; To at 01:59:59 keeps the call that ends at 01:30
    // and drops the one that ends at 02:00, with no regard to which pass of 01:00 to 02:00 either
    // one belongs to.
    QTest::newRow("London, statistics up to the repeated hour's end")
        << QByteArray("Europe/London") << K::CallPointStatistics << "2026-10-24 00:00:00"
        << "2026-10-25 01:59:59" << backInLondon << none << QStringList{"Room 1|NN|1|10:00|10:00"};
    QTest::newRow("London, activity up to the repeated hour's end")
        << QByteArray("Europe/London") << K::AllCallPointsActivity << "2026-10-24 00:00:00"
        << "2026-10-25 01:59:59" << backInLondon << none
        << QStringList{"0001|NN|2026-10-25 01:20:00|2026-10-25 01:30:00|600|10:00"};
    QTest::newRow("London, audit up to the repeated hour's end")
        << QByteArray("Europe/London") << K::AppActivity << "2026-10-24 00:00:00"
        << "2026-10-25 01:59:59" << none
        << QStringList{"2026-10-25 01:30:00|Started Corvalo", "2026-10-25 02:00:00|After"}
        << QStringList{"2026-10-25 01:30:00|Started Corvalo"};
    // America/Santiago repeats 23:00 to 23:59:59 on 4 April 2026, up to midnight.
    const QStringList backInSantiago = {"0001|Room 1|NN|2026-04-04 23:20:00|2026-04-04 23:30:00",
                                        "0001|Room 1|NN|2026-04-04 23:59:00|2026-04-05 00:00:00"};
    QTest::newRow("Santiago, statistics of a day whose last hour repeats")
        << QByteArray("America/Santiago") << K::CallPointStatistics << "2026-04-04 00:00:00"
        << "2026-04-04 23:59:59" << backInSantiago << none
        << QStringList{"Room 1|NN|1|10:00|10:00"};
    QTest::newRow("Santiago, audit of a day whose last hour repeats")
        << QByteArray("America/Santiago") << K::AppActivity << "2026-04-04 00:00:00"
        << "2026-04-04 23:59:59" << none
        << QStringList{"2026-04-04 23:30:00|Started Corvalo", "2026-04-05 00:00:00|After"}
        << QStringList{"2026-04-04 23:30:00|Started Corvalo"};
    // America/Santiago skips 00:00 to 00:59:59 on 6 September 2026.
    QTest::newRow("Santiago, a range from the skipped hour")
        << QByteArray("America/Santiago") << K::AllCallPointsActivity << "2026-09-06 00:00:00"
        << "2026-09-06 00:30:00"
        << QStringList{"0001|Room 1|NN|2026-09-05 23:50:00|2026-09-06 01:00:00",
                       "0001|Room 1|NN|2026-09-06 00:10:00|2026-09-06 00:20:00"}
        << none << QStringList{"0001|NN|2026-09-06 00:10:00|2026-09-06 00:20:00|600|10:00"};
}

// Stored times are wall-clock text: a range compares with it as written, whether its ends
// were read from text (the command-line tool) or set in date and time fields (the window).
void tst_ReportQuery::rangesFollowTheWallClockOverClockChanges()
{
    QFETCH(QByteArray, zone);
    QFETCH(ReportKind, kind);
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(QStringList, calls);
    QFETCH(QStringList, audit);
    QFETCH(QStringList, expected);

    // local is declared before the fixture, so the fixture and every time parsed or built below
    // fall within its lifetime, and local is destroyed last.
    const LocalZone local(zone.constData());
    ReportFixture fixture;
    fixture.addCalls(calls);
    fixture.addAudit(audit);
    // Builds the range end from separate date and time fields, as date and time editors would, and
    // not through StoredTime::fromText; both kinds of period have to select the same rows,
    // including the local time that does not exist in Santiago.
    const auto fields = [](const QString &text) {
        return QDateTime(QDate::fromString(text.left(10), QStringLiteral("yyyy-MM-dd")),
                         QTime::fromString(text.mid(11), QStringLiteral("HH:mm:ss")));
    };
    const ReportPeriod periods[] = {{StoredTime::fromText(from), StoredTime::fromText(to)},
                                    {fields(from), fields(to)}};
    for (const ReportPeriod &period : periods) {
        ReportResult result =
            runReportQuery(fixture.db.connection(), {kind, period, CallTypeFilter::All, {}});
        QVERIFY2(result.ok(), qPrintable(result.error));
        QCOMPARE(shownRows(*result.rows, kind), expected);
    }
}

// The station keeps writing calls while a report reads.
void tst_ReportQuery::readsWhileAnotherConnectionWrites()
{
    ReportFixture fixture;
    fixture.addCalls(ThreeCalls);
    // The second connection opens a transaction and inserts a call without committing it, so the
    // report runs while that write is still open.
    QSqlDatabase station = fixture.db.otherConnection();
    QVERIFY(station.transaction());
    QSqlQuery write(station);
    QVERIFY(write.exec("INSERT INTO CallTransactions (CallPointCode, CallPoint, CallCode, "
                       "CallStart, CallEnd) VALUES ('0001', 'Room 1', 'NN', "
                       "'2026-12-09 10:00:00', '1899-12-30 00:00:00')"));

    // The query has to succeed and still give the single Room 1 row made from ThreeCalls, without
    // waiting for the writer or failing because of it.
    ReportResult result = runReportQuery(fixture.db.connection(),
                                         {ReportKind::CallPointStatistics,
                                          {at("2026-12-01 00:00:00"), at("2026-12-31 23:59:59")},
                                          CallTypeFilter::All,
                                          {}});
    QVERIFY2(result.ok(), qPrintable(result.error));
    QCOMPARE(shownRows(*result.rows, ReportKind::CallPointStatistics).size(), 1);
    // The commit afterwards shows that the writer's transaction is still usable after the report
    // has read.
    QVERIFY(station.commit());
}

// Each report with a range is paired with the index its plan is expected to search.
void tst_ReportQuery::rangesUseTheIndexesAfterTheUpgrade_data()
{
    QTest::addColumn<ReportKind>("kind");
    QTest::addColumn<QString>("index");

    QTest::newRow("statistics") << ReportKind::CallPointStatistics << "CallTransactionsByStart";
    QTest::newRow("one call point") << ReportKind::CallPointActivity << "CallTransactionsByPoint";
    QTest::newRow("all call points")
        << ReportKind::AllCallPointsActivity << "CallTransactionsByStart";
    QTest::newRow("audit") << ReportKind::AppActivity << "AppActivityByTime";
}

// A database made before the indexes gets them from the upgrade, and the ranges use them.
void tst_ReportQuery::rangesUseTheIndexesAfterTheUpgrade()
{
    QFETCH(ReportKind, kind);
    QFETCH(QString, index);

    ReportFixture fixture;
    QSqlQuery query(fixture.db.connection());
    // Dropping every index and putting DatabaseVersion one step below Schema::Indexes makes the
    // database look as if it was made before the indexes, so UpdateDatabaseSchema has to create
    // them again.
    for (const char *name : {"CallTransactionsByEnd", "CallTransactionsByStart",
                             "CallTransactionsByPoint", "AppActivityByTime", "CallPointsByValue"})
        QVERIFY(query.exec(QStringLiteral("DROP INDEX ") + QLatin1String(name)));
    QVERIFY(query.exec(
        QStringLiteral("UPDATE Settings SET DatabaseVersion = %1").arg(Schema::Indexes - 1)));
    Database::UpdateDatabaseSchema(fixture.db.connection());

    // SQLite's EXPLAIN QUERY PLAN returns one row per step, with the step's description in column
    // 3; default parameters are bound, since only the plan is wanted and not any rows.
    QVERIFY(query.prepare(QStringLiteral("EXPLAIN QUERY PLAN ") + reportStatement(kind)));
    ReportParameters parameters;
    parameters.kind = kind;
    bindReportParameters(query, parameters);
    QVERIFY(query.exec());
    QStringList plan;
    while (query.next())
        plan.append(query.value(3).toString());
    const QString details = plan.join(QStringLiteral("; "));
    // The plan has to search through the expected index, and it must not scan either table in
    // full.
    QVERIFY2(details.contains(QStringLiteral("USING INDEX ") + index), qPrintable(details));
    QVERIFY2(details.contains(QStringLiteral("SEARCH ")), qPrintable(details));
    QVERIFY2(!details.contains(QStringLiteral("SCAN CallTransactions")) &&
                 !details.contains(QStringLiteral("SCAN AppActivity")),
             qPrintable(details));
}

void tst_ReportQuery::aCallAcrossTheClockChangeHasOneLengthInEveryReport_data()
{
    QTest::addColumn<QByteArray>("zone");
    QTest::addColumn<QDateTime>("start");
    QTest::addColumn<QDateTime>("end");
    QTest::addColumn<Stored>("stored");
    QTest::addColumn<qint64>("seconds");

    // The instants are given in UTC, so each case's length is exact whatever the local zone; the
    // test turns them into local time later.
    const auto utc = [](const char *text) {
        QDateTime value = StoredTime::fromText(QLatin1String(text));
        value.setTimeSpec(Qt::UTC);
        return value;
    };
    const QByteArray london("Europe/London");
    const QByteArray santiago("America/Santiago");
    // 01:50:10 BST to 01:05:20 GMT
    const QDateTime beforeBack = utc("2026-10-25 00:50:10"), afterBack = utc("2026-10-25 01:05:20");
    // Every case in the loop runs for each way of storing the call, so the length comes out the
    // same with or without offsets.
    const std::pair<Stored, const char *> ways[] = {
        {Stored::ByTheStation, "as the station writes it"},
        {Stored::WithoutOffsets, "written before offsets were kept"},
        {Stored::BeforeTheColumns, "in a database made before offsets were kept"}};
    for (const auto &[way, how] : ways) {
        // 00:50:10 to 01:05:20 UTC is 910 seconds, but locally the end reads 01:05:20, which is
        // earlier than the start at 01:50:10.
        QTest::addRow("London, back an hour, %s", how)
            << london << beforeBack << afterBack << way << qint64(910);
        // Both ends fall in the same pass of the repeated hour, so the texts and the instants
        // agree on 1800 seconds.
        QTest::addRow("London, within the first 01:00 to 02:00, %s", how)
            << london << utc("2026-10-25 00:10:00") << utc("2026-10-25 00:40:00") << way
            << qint64(1800);
        QTest::addRow("London, within the second 01:00 to 02:00, %s", how)
            << london << utc("2026-10-25 01:10:00") << utc("2026-10-25 01:40:00") << way
            << qint64(1800);
        // 23:50:10 -03 to 23:05:20 -04
        QTest::addRow("Santiago, back an hour at midnight, %s", how)
            << santiago << utc("2026-04-05 02:50:10") << utc("2026-04-05 03:05:20") << way
            << qint64(910);
    }
    // Only the offsets tell these apart from calls of the lengths their texts give.
    QTest::newRow("London, 01:10 BST to 01:20 GMT")
        << london << utc("2026-10-25 00:10:00") << utc("2026-10-25 01:20:00")
        << Stored::ByTheStation << qint64(4200);
    // 00:50 GMT to 02:10 BST reads as 80 minutes, but the instants are 1200 seconds apart.
    QTest::newRow("London, forward an hour")
        << london << utc("2027-03-28 00:50:00") << utc("2027-03-28 01:10:00")
        << Stored::ByTheStation << qint64(1200);
    QTest::newRow("Santiago, forward an hour at midnight")
        << santiago << utc("2026-09-06 03:50:00") << utc("2026-09-06 04:10:00")
        << Stored::ByTheStation << qint64(1200);
}

// Statistics, activity and Response Times measure a call alike, end less start as instants.
void tst_ReportQuery::aCallAcrossTheClockChangeHasOneLengthInEveryReport()
{
    QFETCH(QByteArray, zone);
    QFETCH(QDateTime, start);
    QFETCH(QDateTime, end);
    QFETCH(Stored, stored);
    QFETCH(qint64, seconds);

    // The zone object is made before the times are turned into local time, so toLocalTime gives
    // the wall-clock readings of that zone.
    const LocalZone local(zone.constData());
    ReportFixture fixture;
    RecordWrite call;
    call.callPointCode = QStringLiteral("0001");
    call.callPoint = QStringLiteral("Room 1");
    call.callCode = QStringLiteral("NN");
    call.callStart = start.toLocalTime();
    call.callEnd = end.toLocalTime();
    // Dropping the two offset columns gives the table as a database made before offsets were kept,
    // and the reports must still measure the call.
    if (stored == Stored::BeforeTheColumns) {
        for (const char *column : {"CallStartOffset", "CallEndOffset"}) {
            QSqlQuery drop(fixture.db.connection());
            QVERIFY2(drop.exec(QStringLiteral("ALTER TABLE CallTransactions DROP ") +
                               QLatin1String(column)),
                     qPrintable(drop.lastError().text()));
        }
    }
    // writeRecord is the path the station uses; the other ways store only the wall-clock texts
    // through the fixture, with no offsets.
    if (stored == Stored::ByTheStation)
        QVERIFY(writeRecord(fixture.db.connection(), call));
    else
        fixture.addCalls(
            {QStringLiteral("0001|Room 1|NN|%1|%2")
                 .arg(StoredTime::toText(call.callStart), StoredTime::toText(call.callEnd))});

    // A day on either side of the start keeps the whole call inside the range, so the range never
    // decides whether the call is counted.
    const ReportPeriod period{call.callStart.addDays(-1), call.callStart.addDays(1)};
    // Formats the length as minutes and two-digit seconds, as the reports do: 910 gives 15:10 and
    // 4200 gives 70:00.
    const QString length =
        QStringLiteral("%1:%2").arg(seconds / 60).arg(seconds % 60, 2, 10, QLatin1Char('0'));
    ReportResult statistics =
        runReportQuery(fixture.db.connection(),
                       {ReportKind::CallPointStatistics, period, CallTypeFilter::All, {}});
    QVERIFY2(statistics.ok(), qPrintable(statistics.error));
    // There is one call, so its total and its average both equal the length.
    QCOMPARE(shownRows(*statistics.rows, ReportKind::CallPointStatistics),
             QStringList{QStringLiteral("Room 1|NN|1|%1|%1").arg(length)});
    ReportResult activity =
        runReportQuery(fixture.db.connection(),
                       {ReportKind::AllCallPointsActivity, period, CallTypeFilter::All, {}});
    QVERIFY2(activity.ok(), qPrintable(activity.error));
    QCOMPARE(
        shownRows(*activity.rows, ReportKind::AllCallPointsActivity),
        QStringList{QStringLiteral("0001|NN|%1|%2|%3|%4")
                        .arg(StoredTime::toText(call.callStart), StoredTime::toText(call.callEnd),
                             QString::number(seconds), length)});
    ReportResult response = runReportQuery(
        fixture.db.connection(), {ReportKind::ResponseTimes, period, CallTypeFilter::All, {}});
    QVERIFY2(response.ok(), qPrintable(response.error));
    // Response Times has to count the call as answered, with a length, and add exactly the same
    // number of seconds.
    QCOMPARE(response.responseTimes->current.withoutLength, 0);
    QCOMPARE(response.responseTimes->current.calls.answered, 1);
    QCOMPARE(response.responseTimes->current.calls.totalSeconds, seconds);
}

QTEST_GUILESS_MAIN(tst_ReportQuery)
#include "tst_reportquery.moc"

/*
 * Tests clsQuickPicks against a TestDatabase, mostly after replacing the QuickPicks table with
 * rows written as short pipe-separated strings. Each test initialises the list with a connection
 * and a ManualClock, loads it, then reads items or asks an item for the from and to date/times it
 * generates, compared as stored text. The last test sets a database back one version and runs
 * Database::UpdateDatabaseSchema to check which picks the upgrade adds and which rows it leaves
 * alone.
 */
#include "manualclock.h"
#include "reports/clsquickpicks.h"
#include "store/database.h"
#include "store/schema.h"
#include "store/storedtime.h"
#include "testdatabase.h"

#include <QSqlQuery>
#include <QTest>

namespace {

// Parses the stored text form, so clocks and expectations are written as the same strings.
QDateTime at(const QString &text)
{
    return StoredTime::fromText(text);
}

// The table holds exactly these rows: "code|value|from|to|description|enabled".
void replaceRows(QSqlDatabase &conn, const QStringList &rows)
{
    // Emptying the table first means the loaded list holds only the given rows. Ids count up from
    // 1, so the first row is QuickPickID 1.
    QSqlQuery query(conn);
    if (!query.exec(QStringLiteral("DELETE FROM QuickPicks")))
        qFatal("cannot empty QuickPicks");
    int id = 0;
    for (const QString &row : rows) {
        const QStringList fields = row.split(QLatin1Char('|'));
        // Columns run id, value, code, time from, time to, description, enabled and a final 0, so
        // value is bound before code although the row string lists code first.
        query.prepare(QStringLiteral("INSERT INTO QuickPicks VALUES (?, ?, ?, ?, ?, ?, ?, 0)"));
        query.addBindValue(++id);
        query.addBindValue(fields[1].toInt());
        query.addBindValue(fields[0].toInt());
        // Times are stored on the 1899-12-30 date, so only their time of day carries meaning.
        query.addBindValue(QStringLiteral("1899-12-30 ") + fields[2]);
        query.addBindValue(QStringLiteral("1899-12-30 ") + fields[3]);
        query.addBindValue(fields[4]);
        // A missing sixth field leaves the pick enabled.
        query.addBindValue(fields.value(5, QStringLiteral("1")).toInt());
        if (!query.exec())
            qFatal("cannot add a quick pick");
    }
}

} // namespace

class tst_clsQuickPicks : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void loadsTheInstalledRows();
    void generates_data();
    void generates();
    void noonEndChangesOnlyTheLoadedRow();
    void indexOfFindsTheFirstOfEqualDescriptions();
    void emptyTable();
    void upgradeAddsTheNewPicksOnceAndKeepsTheUsers();

private:
    // Shared by the tests whose results do not depend on the current time.
    ManualClock m_clock;
};

void tst_clsQuickPicks::loadsTheInstalledRows()
{
    TestDatabase db;
    clsQuickPicks picks;
    picks.Init(db.connection(), m_clock);
    // Without replaceRows the list holds the picks a fresh database is created with, in this
    // order.
    QVERIFY(picks.Load());
    QStringList descriptions;
    for (qint32 index = 0; index < picks.Count(); ++index)
        descriptions.append(picks.Items(index).Description());
    QCOMPARE(descriptions, QStringList({"Today", "Yesterday and Today", "Last 7 Days",
                                        "Last 30 Days", "This Month", "Last 8 Hours",
                                        "Last 24 Hours", "Yesterday", "Last Week", "Last Month"}));
    QCOMPARE(picks.Items(2).Description(), QStringLiteral("Last 7 Days"));
    // After loading, the selected item is the Last 7 Days row: value 6, code 1, ending at
    // 23:59:59.
    QCOMPARE(picks.SelectedItem().Value(), 6);
    QCOMPARE(picks.SelectedItem().Code(), 1);
    QCOMPARE(picks.SelectedItem().TimeTo(), QTime(23, 59, 59));
    QVERIFY(picks.SelectedItem().Enabled());
    QVERIFY(picks.SelectedItem().BuiltIn());
}

// Worked examples: code 0 runs from the first of the month, and code 1 goes back value days. Code
// 2 goes back value hours, code 3 is the single day value days back, and code 4 is the
// Monday-to-Sunday week value weeks back. Code 5 is the whole month value months back, and any
// other code gives the zero date/time at both ends.
void tst_clsQuickPicks::generates_data()
{
    QTest::addColumn<QString>("row"); // code|value|from|to|description
    QTest::addColumn<QString>("now");
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");

    QTest::newRow("this month") << "0|0|00:00:00|23:59:59|This Month"
                                << "2026-03-14 10:00:00"
                                << "2026-03-01 00:00:00"
                                << "2026-03-14 23:59:59";
    QTest::newRow("this month on the first") << "0|0|08:00:00|18:00:00|This Month"
                                             << "2026-03-01 00:00:10"
                                             << "2026-03-01 08:00:00"
                                             << "2026-03-01 18:00:00";
    QTest::newRow("today") << "1|0|06:30:00|23:59:59|Today"
                           << "2026-03-14 10:00:00"
                           << "2026-03-14 06:30:00"
                           << "2026-03-14 23:59:59";
    QTest::newRow("days back across a month") << "1|6|00:00:00|23:59:59|Last 7 Days"
                                              << "2026-03-03 10:00:00"
                                              << "2026-02-25 00:00:00"
                                              << "2026-03-03 23:59:59";
    QTest::newRow("hours back across midnight") << "2|3|00:00:00|23:59:59|Last 3 Hours"
                                                << "2026-03-14 01:30:00"
                                                << "2026-03-13 22:30:00"
                                                << "2026-03-14 23:59:59";
    // The three hours are counted on the wall clock, so 03:30 gives 00:30 on a day the clocks
    // change.
    QTest::newRow("hours back on the wall clock over a clock change")
        << "2|3|00:00:00|23:59:59|Last 3 Hours"
        << "2026-03-29 03:30:00"
        << "2026-03-29 00:30:00"
        << "2026-03-29 23:59:59";
    // A time-to of exactly 12:00:00 becomes 23:59:59, while 18:00:00 and 00:00:00 are kept as they
    // are.
    QTest::newRow("noon end") << "1|0|00:00:00|12:00:00|Today"
                              << "2026-03-14 10:00:00"
                              << "2026-03-14 00:00:00"
                              << "2026-03-14 23:59:59";
    QTest::newRow("midnight end") << "1|1|00:00:00|00:00:00|Up To Midnight"
                                  << "2026-03-14 10:00:00"
                                  << "2026-03-13 00:00:00"
                                  << "2026-03-14 00:00:00";
    QTest::newRow("yesterday") << "3|1|00:00:00|23:59:59|Yesterday"
                               << "2026-03-01 10:00:00"
                               << "2026-02-28 00:00:00"
                               << "2026-02-28 23:59:59";
    QTest::newRow("last week on a Monday") << "4|1|00:00:00|23:59:59|Last Week"
                                           << "2026-03-16 00:00:05"
                                           << "2026-03-09 00:00:00"
                                           << "2026-03-15 23:59:59";
    // Sunday 3 January 2027 lies in the week from Monday 28 December, so the week before runs from
    // 21 to 27 December 2026.
    QTest::newRow("last week on a Sunday, across the year") << "4|1|00:00:00|23:59:59|Last Week"
                                                            << "2027-01-03 23:00:00"
                                                            << "2026-12-21 00:00:00"
                                                            << "2026-12-27 23:59:59";
    QTest::newRow("the week before last") << "4|2|06:00:00|18:00:00|Two Weeks Ago"
                                          << "2026-03-18 10:00:00"
                                          << "2026-03-02 06:00:00"
                                          << "2026-03-08 18:00:00";
    // 31 March reaches back to a 28-day February, ending on 28 February at 23:59:59.
    QTest::newRow("last month in March") << "5|1|00:00:00|23:59:59|Last Month"
                                         << "2026-03-31 10:00:00"
                                         << "2026-02-01 00:00:00"
                                         << "2026-02-28 23:59:59";
    // January goes back across the year to December, and the 12:00:00 end becomes 23:59:59 here
    // too.
    QTest::newRow("last month in January") << "5|1|00:00:00|12:00:00|Last Month"
                                           << "2026-01-01 00:00:00"
                                           << "2025-12-01 00:00:00"
                                           << "2025-12-31 23:59:59";
    QTest::newRow("another code") << "7|3|06:00:00|18:00:00|Nothing"
                                  << "2026-03-14 10:00:00"
                                  << "1899-12-30 00:00:00"
                                  << "1899-12-30 00:00:00";
}

void tst_clsQuickPicks::generates()
{
    QFETCH(QString, row);
    QFETCH(QString, now);
    QFETCH(QString, from);
    QFETCH(QString, to);

    TestDatabase db;
    replaceRows(db.connection(), {row});
    ManualClock clock(at(now));
    clsQuickPicks picks;
    picks.Init(db.connection(), clock);
    QVERIFY(picks.Load());
    clsQuickPick &pick = picks.Items(0);
    // Results are compared through StoredTime::toText, the text form the database stores.
    QCOMPARE(StoredTime::toText(pick.GenerateDateTimeFrom()), from);
    QCOMPARE(StoredTime::toText(pick.GenerateDateTimeTo()), to);
}

// GenerateDateTimeTo rewrites the 12:00:00 end in the loaded item itself, which reads 23:59:59
// afterwards. The second row, the stored row and a fresh Load all keep 12:00:00.
void tst_clsQuickPicks::noonEndChangesOnlyTheLoadedRow()
{
    TestDatabase db;
    replaceRows(db.connection(),
                {"1|0|00:00:00|12:00:00|Today", "1|1|00:00:00|12:00:00|Yesterday and Today"});
    clsQuickPicks picks;
    picks.Init(db.connection(), m_clock);
    QVERIFY(picks.Load());
    picks.Items(0).GenerateDateTimeTo();
    QCOMPARE(picks.Items(0).TimeTo(), QTime(23, 59, 59));
    QCOMPARE(picks.Items(1).TimeTo(), QTime(12, 0, 0));
    QCOMPARE(db.value("SELECT QuickPickTimeTo FROM QuickPicks WHERE QuickPickID = 1").toString(),
             QStringLiteral("1899-12-30 12:00:00"));
    QVERIFY(picks.Load());
    QCOMPARE(picks.Items(0).TimeTo(), QTime(12, 0, 0));
}

void tst_clsQuickPicks::indexOfFindsTheFirstOfEqualDescriptions()
{
    TestDatabase db;
    replaceRows(db.connection(), {"1|0|00:00:00|23:59:59|Today", "1|6|00:00:00|23:59:59|Week",
                                  "1|13|00:00:00|23:59:59|Week"});
    clsQuickPicks picks;
    picks.Init(db.connection(), m_clock);
    QVERIFY(picks.Load());
    // IndexOf matches descriptions exactly and with case. It returns the first of two equal
    // descriptions and -1 when none matches.
    QCOMPARE(picks.IndexOf(QStringLiteral("Week")), 1);
    QCOMPARE(picks.SelectedItem().Value(), 6);
    QCOMPARE(picks.IndexOf(QStringLiteral("week")), -1);
    QCOMPARE(picks.IndexOf(QStringLiteral("Today")), 0);
}

void tst_clsQuickPicks::emptyTable()
{
    TestDatabase db;
    replaceRows(db.connection(), {});
    clsQuickPicks picks;
    picks.Init(db.connection(), m_clock);
    QVERIFY(picks.Load());
    QCOMPARE(picks.Count(), 0);
    QCOMPARE(picks.IndexOf(QStringLiteral("Today")), -1);
    // Items(0) on an empty list still returns an item, with an empty description and the zero
    // date/time.
    QCOMPARE(picks.Items(0).Description(), QString());
    QCOMPARE(picks.Items(0).GenerateDateTimeFrom(), StoredTime::zero());
}

// A database made before "Yesterday", "Last Week" and "Last Month" gets them when the station
// upgrades it; a pick the site has is never changed, and one of the same name in any case
// keeps its place.
void tst_clsQuickPicks::upgradeAddsTheNewPicksOnceAndKeepsTheUsers()
{
    TestDatabase db;
    const QString allPicks = QStringLiteral("SELECT QuickPickValue, QuickPickCode, "
                                            "QuickPickTimeFrom, QuickPickTimeTo, "
                                            "QuickPickDescription, QuickPickEnabled "
                                            "FROM QuickPicks ORDER BY QuickPickID");
    // The rows of a freshly created database, taken before any upgrade runs.
    const QList<QVariantList> shipped = db.rows(allPicks);
    Database::UpdateDatabaseSchema(db.connection());
    // Upgrading a database that is already current changes no rows.
    QCOMPARE(db.rows(allPicks), shipped); // a new database has them all

    QSqlQuery query(db.connection());
    // Keeping ids 1 to 7 and setting the version one below NewQuickPicks makes the database look
    // as it did before Yesterday, Last Week and Last Month existed.
    QVERIFY(query.exec("DELETE FROM QuickPicks WHERE QuickPickID > 7"));
    QVERIFY(query.exec(
        QStringLiteral("UPDATE Settings SET DatabaseVersion = %1").arg(Schema::NewQuickPicks - 1)));
    // The site's edit to Today and its lowercase last week pick must both come through the upgrade
    // unchanged.
    QVERIFY(query.exec("UPDATE QuickPicks SET QuickPickEnabled = 0, QuickPickTimeFrom = "
                       "'1899-12-30 06:00:00' WHERE QuickPickDescription = 'Today'"));
    QVERIFY(query.exec("INSERT INTO QuickPicks VALUES (20, 2, 1, '1899-12-30 07:00:00', "
                       "'1899-12-30 19:00:00', 'last week', 1, 0)"));
    const QList<QVariantList> sites = db.rows(allPicks);
    // The upgrade reports Current as its outcome; the second call checks that running it again
    // adds nothing more.
    QCOMPARE(Database::UpdateDatabaseSchema(db.connection()).outcome,
             Database::SchemaUpgrade::Outcome::Current);
    Database::UpdateDatabaseSchema(db.connection());

    const QList<QVariantList> upgraded = db.rows(allPicks);
    QCOMPARE(upgraded.mid(0, sites.size()), sites);
    // shipped[7] and shipped[9] are Yesterday and Last Month, appended after the site's rows. Last
    // Week, shipped[8], is not added because last week already exists in another case.
    QCOMPARE(upgraded.mid(sites.size()), (QList<QVariantList>{shipped[7], shipped[9]}));
}

// The GUI-less main is enough because these tests use no widgets.
QTEST_GUILESS_MAIN(tst_clsQuickPicks)
#include "tst_clsquickpicks.moc"

/*
 * Checks the per-day call counts read from the CallTransactions table and the DailyCounter that
 * keeps them current. DailyCallCounts::count queries one day on a given connection and returns an
 * empty result when the table cannot be read. DailyCounter takes a clock, is started on a
 * connection, recounts after recountSoon requests and signals changed. Each test builds its own
 * TestDatabase, so no rows carry over between tests.
 */
#include "manualclock.h"
#include "station/dailycounts.h"
#include "testdatabase.h"

#include <QSignalSpy>
#include <QSqlQuery>
#include <QTest>

class tst_DailyCounts : public QObject
{
    Q_OBJECT

private:
    // Only the call code and the two timestamps vary between rows. A failed QVERIFY here returns
    // from this helper only, so the calling test records the failure and carries on.
    static void addCall(TestDatabase &db, const char *code, const char *start, const char *end)
    {
        QSqlQuery query(db.connection());
        query.prepare(QStringLiteral("INSERT INTO CallTransactions "
                                     "(CallPointCode, CallPoint, CallCode, CallStart, CallEnd) "
                                     "VALUES ('0001', '0001', ?, ?, ?)"));
        query.addBindValue(QLatin1String(code));
        query.addBindValue(QLatin1String(start));
        query.addBindValue(QLatin1String(end));
        QVERIFY(query.exec());
    }

private Q_SLOTS:
    void countsCallsFinishedThatDay()
    {
        TestDatabase db;
        const QDate today(2026, 3, 14);
        for (int i = 0; i < 3; ++i)
            addCall(db, "NN", "2026-03-14 08:00:00", "2026-03-14 08:05:00");
        // This call ends one second before midnight, so it still falls within the counted day.
        // With the call ending exactly at midnight below, it makes the assist count 2.
        addCall(db, "NA", "2026-03-14 23:59:00", "2026-03-14 23:59:59");
        addCall(db, "NN", "2026-03-14 09:00:00", "1899-12-30 00:00:00"); // still open
        addCall(db, "NA", "2026-03-13 23:58:00", "2026-03-14 00:00:00"); // ends today
        addCall(db, "NN", "2026-03-13 10:00:00", "2026-03-13 10:01:00"); // yesterday
        // A call ending at the next midnight is left out, so the day's upper bound is exclusive.
        addCall(db, "NN", "2026-03-15 00:00:00", "2026-03-15 00:00:05"); // tomorrow

        const auto counts = DailyCallCounts::count(db.connection(), today);
        QVERIFY(counts);
        QCOMPARE(counts->standard, 3);
        QCOMPARE(counts->assist, 2);
        // The figures are joined with semicolons, and the total is standard plus assist, 3 + 2 =
        // 5.
        QCOMPARE(counts->tickerText(),
                 QStringLiteral(
                     "Number of Calls today;Standard Calls: 3;Assist Calls: 2;Total Calls: 5"));
    }

    void noCallsGivesZeros()
    {
        TestDatabase db;
        const auto counts = DailyCallCounts::count(db.connection(), QDate(2026, 3, 14));
        QVERIFY(counts);
        QCOMPARE(counts->tickerText(),
                 QStringLiteral(
                     "Number of Calls today;Standard Calls: 0;Assist Calls: 0;Total Calls: 0"));
    }

    void countUsesTheEndTimeIndex()
    {
        TestDatabase db;
        // Asks for the plan of a half-open end-time range with the two call codes, grouped by
        // code. The plan must name the CallTransactionsByEnd index.
        const auto plan = db.rows(QStringLiteral(
            "EXPLAIN QUERY PLAN SELECT CallCode, count(*) FROM CallTransactions "
            "WHERE CallEnd >= '2026-03-14 00:00:00' AND CallEnd < '2026-03-15 00:00:00' "
            "AND CallCode IN ('NN', 'NA') GROUP BY CallCode"));
        QString detail;
        for (const auto &row : plan)
            detail += row.last().toString();
        QVERIFY2(detail.contains(QStringLiteral("CallTransactionsByEnd")), qPrintable(detail));
    }

    // Calls ending in a burst are counted at once and once more after them, not once each;
    // the last count holds them all.
    void aBurstOfEndsIsCountedOnceMoreAfterIt()
    {
        TestDatabase db;
        ManualClock clock{QDateTime(QDate(2026, 3, 14), QTime(10, 0))};
        DailyCounter counter(clock);
        QSignalSpy counted(&counter, &DailyCounter::changed);
        counter.start(db.connection());
        QCOMPARE(counted.size(), 1);
        for (int i = 0; i < 50; ++i) {
            addCall(db, "NN", "2026-03-14 09:00:00", "2026-03-14 09:30:00");
            counter.recountSoon();
        }
        QTRY_COMPARE(counter.counts()->standard, 50);
        // There are at most three signals: the one from start plus the two recounts for the burst.
        // The actual number is printed on failure.
        QVERIFY2(counted.size() <= 3, qPrintable(QString::number(counted.size())));
        counter.stop();
    }

    void unreadableDatabaseGivesNothing()
    {
        TestDatabase db;
        QSqlQuery(db.connection()).exec(QStringLiteral("DROP TABLE CallTransactions"));
        // An unreadable table gives no result at all rather than zeros, so a failed read can be
        // told apart from an empty day.
        QVERIFY(!DailyCallCounts::count(db.connection(), QDate(2026, 3, 14)));
    }
};

QTEST_GUILESS_MAIN(tst_DailyCounts)
#include "tst_dailycounts.moc"

/*
 * Checks that StoredTime::isZero holds for the zero time, whether built directly or parsed back
 * from stored text, and not for times a second or a day after it, for an ordinary later time, or
 * for a null QDateTime.
 */
#include "store/storedtime.h"

#include <QTest>

class tst_StoredTime : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void zeroMarksAnOpenCall_data()
    {
        QTest::addColumn<QDateTime>("value");
        QTest::addColumn<bool>("zero");
        // The day that StoredTime::zero() is expected to fall on, shared by the neighbouring rows
        // below.
        const QDate day(1899, 12, 30);
        QTest::newRow("the zero time") << StoredTime::zero() << true;
        QTest::newRow("read back from the database")
            << StoredTime::fromText(QStringLiteral("1899-12-30 00:00:00")) << true;
        QTest::newRow("a second later") << QDateTime(day, QTime(0, 0, 1)) << false;
        QTest::newRow("midnight a day later") << QDateTime(day.addDays(1), QTime(0, 0)) << false;
        QTest::newRow("a call's end") << QDateTime(QDate(2026, 3, 14), QTime(10, 0)) << false;
        // A null QDateTime must not count as zero, so an unset value is never mistaken for the
        // zero time.
        QTest::newRow("no time at all") << QDateTime() << false;
    }

    void zeroMarksAnOpenCall()
    {
        QFETCH(QDateTime, value);
        QFETCH(bool, zero);
        QCOMPARE(StoredTime::isZero(value), zero);
    }
};

QTEST_GUILESS_MAIN(tst_StoredTime)
#include "tst_storedtime.moc"

/*
 * Checks the two texts CallFormat makes: a call length as minutes and seconds with minutes never
 * rolled into hours, and a call start as day/month/year followed by a 12-hour time.
 */
#include "monitor/callformat.h"

#include <QTest>

class tst_CallFormat : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void callLength_data()
    {
        QTest::addColumn<qint64>("seconds");
        QTest::addColumn<QString>("shown");

        QTest::newRow("zero") << qint64(0) << "00:00";
        QTest::newRow("seconds only") << qint64(5) << "00:05";
        QTest::newRow("a minute and a quarter") << qint64(75) << "01:15";
        // 3725 s is 62 minutes and 5 seconds; minutes keep counting past 59.
        QTest::newRow("over an hour") << qint64(3725) << "62:05";
        QTest::newRow("a hundred minutes") << qint64(6000) << "100:00";
        // Minutes and seconds each keep the sign of their part: -65 s gives -1 minute and -5
        // seconds, and -5 s gives 0 minutes, shown without a sign.
        QTest::newRow("clock set back a little") << qint64(-5) << "00:-05";
        QTest::newRow("clock set back more") << qint64(-65) << "-01:-05";
        QTest::newRow("whole minutes back") << qint64(-120) << "-02:00";
    }

    void callLength()
    {
        QFETCH(qint64, seconds);
        QFETCH(QString, shown);
        QCOMPARE(CallFormat::FormatCallLength(seconds), shown);
    }

    void callStart_data()
    {
        QTest::addColumn<QDateTime>("start");
        QTest::addColumn<QString>("shown");

        // Two spaces part date and time, and the hour is not zero-padded.
        QTest::newRow("afternoon")
            << QDateTime(QDate(2013, 1, 7), QTime(14, 52, 5)) << "07/01/2013  2:52:05 PM";
        QTest::newRow("just after midnight")
            << QDateTime(QDate(2026, 12, 31), QTime(0, 0, 9)) << "31/12/2026  12:00:09 AM";
        QTest::newRow("noon") << QDateTime(QDate(2026, 6, 1), QTime(12, 30, 0))
                              << "01/06/2026  12:30:00 PM";
    }

    void callStart()
    {
        QFETCH(QDateTime, start);
        QFETCH(QString, shown);
        QCOMPARE(CallFormat::callStart(start), shown);
    }
};

QTEST_GUILESS_MAIN(tst_CallFormat)
#include "tst_callformat.moc"

/*
 * Tests how a new call point's name follows from the previous one: when the last word is a number
 * it grows by one, and otherwise the name repeats unchanged. The second test adds one call point
 * beside an existing one in a test database. It checks that the new point takes its name from the
 * point before, but not that point's type or zones, and that adding the same number again reports
 * Exists.
 */
#include "callpoints/callpointadding.h"
#include "callpoints/clscallpoints.h"
#include "testdatabase.h"

#include <QTest>

class tst_CallPointAdding : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void followingName_data()
    {
        QTest::addColumn<QString>("previous");
        QTest::addColumn<QString>("next");

        QTest::newRow("room number") << "Room 12"
                                     << "Room 13";
        // Bed 09 gives Bed 10 and Bed 0999 gives Bed 1000, so leading zeros are not kept.
        QTest::newRow("leading zero dropped") << "Bed 09"
                                              << "Bed 10";
        QTest::newRow("number alone") << "12"
                                      << "13";
        QTest::newRow("no number") << "Bathroom"
                                   << "Bathroom";
        // "4A" is no number, so the name repeats.
        QTest::newRow("number with a letter") << "Bed 4A"
                                              << "Bed 4A";
        QTest::newRow("empty") << ""
                               << "";
        // The brackets make the last word no number, so the default name repeats.
        QTest::newRow("default name") << "<Point 0004>"
                                      << "<Point 0004>";
        // Only the last word counts, so "Ward 3" stays as it is.
        QTest::newRow("last word counts") << "Ward 3 Bay 7"
                                          << "Ward 3 Bay 8";
        // A real last word grows by one and is then rounded half to even: 1.5 + 1 = 2.5, which
        // rounds to 2.
        QTest::newRow("half rounds to even") << "Bay 1.5"
                                             << "Bay 2";
        // The number still grows by one past the 64-bit range, keeping every digit.
        QTest::newRow("longer than any integer") << "Room 99999999999999999999"
                                                 << "Room 100000000000000000000";
        QTest::newRow("all nines") << "Bed 0999"
                                   << "Bed 1000";
        // These two extreme values come back exactly as they were given.
        QTest::newRow("lowest 64-bit number kept") << "Bay -9223372036854775808"
                                                   << "Bay -9223372036854775808";
        QTest::newRow("huge real kept") << "Bay 1e300"
                                        << "Bay 1e300";
    }

    void followingName()
    {
        QFETCH(QString, previous);
        QFETCH(QString, next);
        QCOMPARE(CallPointAdding::followingName(previous), next);
    }

    void singleAddTakesTheNameBefore()
    {
        TestDatabase db;
        clsCallPoints directory;
        directory.Init(db.connection());
        directory.Load();
        // Point 6 has type 2 and zone 1 on, so the checks below show that only the name is carried
        // over to point 7.
        directory.Add("6", "Room 6", 2, {true});
        QCOMPARE(CallPointAdding::addSingle(directory, "0007"), CallPointAdding::Outcome::Added);
        // A second add of the same number reports Exists and adds nothing, which is why Count is 2
        // below.
        QCOMPARE(CallPointAdding::addSingle(directory, "0007"), CallPointAdding::Outcome::Exists);
        // The directory is reloaded so the checks read what was stored, not what is cached.
        directory.Load();
        QCOMPARE(directory.ItemsByNumber(7).DisplayName(), QStringLiteral("Room 7"));
        QCOMPARE(directory.SelectedItem().CallPointType(), qint16(1));
        QCOMPARE(directory.SelectedItem().Zone(1), false);
        QCOMPARE(directory.Count(), 2);
    }
};

QTEST_GUILESS_MAIN(tst_CallPointAdding)
#include "tst_callpointadding.moc"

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

        QTest::newRow("room number") << "Room 12" << "Room 13";
        QTest::newRow("leading zero dropped") << "Bed 09" << "Bed 10";
        QTest::newRow("number alone") << "12" << "13";
        QTest::newRow("no number") << "Bathroom" << "Bathroom";
        QTest::newRow("number with a letter") << "Bed 4A" << "Bed 4A";
        QTest::newRow("empty") << "" << "";
        QTest::newRow("default name") << "<Point 0004>" << "<Point 0004>";
        QTest::newRow("last word counts") << "Ward 3 Bay 7" << "Ward 3 Bay 8";
        QTest::newRow("half rounds to even") << "Bay 1.5" << "Bay 2";
    }

    void followingName()
    {
        QFETCH(QString, previous);
        QFETCH(QString, next);
        QCOMPARE(CallPointAdding::followingName(previous), next);
    }

    void fourDigitNumber_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("number");

        QTest::newRow("short") << "5" << "0005";
        QTest::newRow("rounded") << "12.6" << "0013";
        QTest::newRow("padded already") << "0007" << "0007";
        QTest::newRow("highest") << "9999" << "9999";
        QTest::newRow("too high") << "10000" << "";
        QTest::newRow("negative") << "-3" << "";
        QTest::newRow("not a number") << "A1" << "";
    }

    void fourDigitNumber()
    {
        QFETCH(QString, typed);
        QFETCH(QString, number);
        QCOMPARE(CallPointAdding::fourDigitNumber(typed).value_or(QString()), number);
    }

    void singleAddTakesTheNameBefore()
    {
        TestDatabase db;
        clsCallPoints directory;
        directory.Init(db.connection());
        directory.Load();
        directory.Add("6", "Room 6", 2, {true});
        QVERIFY(CallPointAdding::addSingle(directory, "0007"));
        QVERIFY(!CallPointAdding::addSingle(directory, "0007"));
        directory.Load();
        QCOMPARE(directory.ItemsByNumber(7).DisplayName(), QStringLiteral("Room 7"));
        QCOMPARE(directory.SelectedItem().CallPointType(), qint16(1));
        QCOMPARE(directory.SelectedItem().Zone(1), false);
        QCOMPARE(directory.Count(), 2);
    }
};

QTEST_GUILESS_MAIN(tst_CallPointAdding)
#include "tst_callpointadding.moc"

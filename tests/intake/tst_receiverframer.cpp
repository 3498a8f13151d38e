#include "intake/receiverframer.h"

#include <QTest>

class tst_ReceiverFramer : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void feed_data()
    {
        QTest::addColumn<QStringList>("reads");
        QTest::addColumn<QStringList>("handedOn");
        QTest::addColumn<QString>("held");

        QTest::newRow("one whole message")
            << QStringList{"NN0001\r"} << QStringList{"NN0001\r"} << "";
        QTest::newRow("two in one read")
            << QStringList{"NC0002\rNA0001\r"} << QStringList{"NC0002\rNA0001\r"} << "";
        QTest::newRow("split inside the number")
            << QStringList{"NN0001\rNA00", "01\r"} << QStringList{"NN0001\r", "NA0001\r"} << "";
        QTest::newRow("split inside the code")
            << QStringList{"N", "A0001\r"} << QStringList{"", "NA0001\r"} << "";
        QTest::newRow("split before the separator")
            << QStringList{"NC0003", "\r"} << QStringList{"", "NC0003\r"} << "";
        QTest::newRow("byte by byte") << QStringList{"N", "A", "0", "0", "1", "2", "\r"}
                                      << QStringList{"", "", "", "", "", "", "NA0012\r"} << "";
        QTest::newRow("leading junk dropped")
            << QStringList{"xx", "NC0001\r"} << QStringList{"", "NC0001\r"} << "";
        QTest::newRow("CR LF separators")
            << QStringList{"NN0001\r\nNC0001\r\n"} << QStringList{"NN0001\r\nNC0001\r"} << "";
        QTest::newRow("lower case still frames")
            << QStringList{"nn0001\rNA00"} << QStringList{"nn0001\r"} << "NA00";
        QTest::newRow("junk only") << QStringList{"hello world\r"} << QStringList{""} << "";
        QTest::newRow("unfinished message held")
            << QStringList{"NA00"} << QStringList{""} << "NA00";
        QTest::newRow("message without separator held")
            << QStringList{"NN0001"} << QStringList{""} << "NN0001";
        QTest::newRow("no separator between messages")
            << QStringList{"NN0001NN0002"} << QStringList{"NN0001N"} << "";
    }

    void feed()
    {
        QFETCH(QStringList, reads);
        QFETCH(QStringList, handedOn);
        QFETCH(QString, held);

        ReceiverFramer framer;
        QStringList actual;
        for (const QString &read : reads)
            actual.append(framer.feed(read));
        QCOMPARE(actual, handedOn);
        QCOMPARE(framer.held(), held);
    }

    void heldTextNeverExceedsOneMessage()
    {
        ReceiverFramer framer;
        const QString junk = QStringLiteral("abcdefghijklmnopqrstuvwxyz0123456789\r\n");
        for (int i = 0; i < 1000; ++i) {
            QCOMPARE(framer.feed(junk), QString());
            QVERIFY(framer.held().size() <= 6);
        }
        QCOMPARE(framer.feed(QStringLiteral("NA0007\r")), QStringLiteral("NA0007\r"));
    }

    void unterminatedMessageIsTakenOnce()
    {
        ReceiverFramer framer;
        framer.feed(QStringLiteral("NN0001"));
        QCOMPARE(framer.takeUnterminated(), QStringLiteral("NN0001"));
        QCOMPARE(framer.takeUnterminated(), QString());
        // Its separator arriving late is skipped like any text before a code.
        QCOMPARE(framer.feed(QStringLiteral("\rNC0001\r")), QStringLiteral("\rNC0001\r"));
    }

    void shortHeldTextIsNotTaken()
    {
        ReceiverFramer framer;
        framer.feed(QStringLiteral("NA00"));
        QCOMPARE(framer.takeUnterminated(), QString());
        QCOMPARE(framer.held(), QStringLiteral("NA00"));
    }
};

QTEST_GUILESS_MAIN(tst_ReceiverFramer)
#include "tst_receiverframer.moc"

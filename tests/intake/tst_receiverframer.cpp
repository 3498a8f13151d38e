/*
 * Tests a framer that cuts serial text into seven-character messages (a two-letter code, four
 * digits and a separator), skips text before a code, holds an unfinished message and lets a stale
 * fragment go. The feed rows pass several reads at one instant and compare what each read hands on
 * and what is left held. The timing rows replay reads and polls at given times and cut the
 * handed-on text into six-character calls. The last tests check that held text stays within one
 * message under endless junk, and that a poll takes a finished message without a separator just
 * once.
 */
#include "intake/receiverframer.h"

#include <QTest>

using namespace std::chrono_literals;

namespace {

// The rows below show the rule: a fragment held at one poll is dropped at a later poll once it is
// at least this old; a fragment first seen at a poll 3000 ms old (row "a busy station") is kept.
constexpr auto PollInterval = 1000ms;

// One thing that happens to the framer: bytes read at a time, or a poll (no bytes).
struct Step
{
    // Arrival time in milliseconds after the framer clock's zero point.
    int ms = 0;
    QString bytes;
};

// Latin-1 gives one character per byte, so the rows' byte counts equal character counts.
Step at(int ms, const char *bytes)
{
    return {ms, QString::fromLatin1(bytes)};
}

Step pollAt(int ms)
{
    return {ms, QString()};
}

// Builds a TimePoint that many milliseconds after its clock's epoch, so every step shares one time
// line.
ReceiverFramer::TimePoint time(int ms)
{
    return ReceiverFramer::TimePoint(std::chrono::milliseconds(ms));
}

} // namespace

using Steps = QList<Step>;
// Lets Steps serve as a QTest data column in timing_data.
Q_DECLARE_METATYPE(Steps)

class tst_ReceiverFramer : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // handedOn has one entry per read, empty where that read completes nothing.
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
        // The LF after each CR is skipped like any text before a code, so only the CR separators
        // are handed on.
        QTest::newRow("CR LF separators")
            << QStringList{"NN0001\r\nNC0001\r\n"} << QStringList{"NN0001\rNC0001\r"} << "";
        // A lower-case code still frames, and the unfinished upper-case message stays held.
        QTest::newRow("lower case still frames")
            << QStringList{"nn0001\rNA00"} << QStringList{"nn0001\r"} << "NA00";
        QTest::newRow("junk only") << QStringList{"hello world\r"} << QStringList{""} << "";
        QTest::newRow("unfinished message held")
            << QStringList{"NA00"} << QStringList{""} << "NA00";
        QTest::newRow("message without separator held")
            << QStringList{"NN0001"} << QStringList{""} << "NN0001";
        // The character after the sixth is handed on in the separator's place, here the next
        // code's first N, and the rest "N0002" is not held.
        QTest::newRow("no separator between messages")
            << QStringList{"NN0001NN0002"} << QStringList{"NN0001N"} << "";
        // The N that comes where a digit should be starts a new message, so "NA70" is thrown away.
        QTest::newRow("a new code inside a held fragment starts over")
            << QStringList{"NA70", "NN7002\r"} << QStringList{"", "NN7002\r"} << "";
        // The x in the number makes "NA0x12" junk, and framing resumes at the next code.
        QTest::newRow("a number of other than digits is no message")
            << QStringList{"NA0x12\rNC0001\r"} << QStringList{"NC0001\r"} << "";
    }

    // Every read is stamped time(0), so no fragment ever grows old here and only framing is
    // tested.
    void feed()
    {
        QFETCH(QStringList, reads);
        QFETCH(QStringList, handedOn);
        QFETCH(QString, held);

        ReceiverFramer framer(PollInterval);
        QStringList actual;
        for (const QString &read : reads)
            actual.append(framer.feed(read, time(0)).messages);
        QCOMPARE(actual, handedOn);
        QCOMPARE(framer.held(), held);
    }

    // Bytes with their arrival times, polls, and the calls (code and number) that must come
    // of them, in order; and what was let go.
    void timing_data()
    {
        QTest::addColumn<Steps>("steps");
        QTest::addColumn<QStringList>("calls");
        QTest::addColumn<QStringList>("dropped");

        // NA70 is held at the poll at 500 and is one interval old by the poll at 1500, where it is
        // dropped; the later call frames on its own.
        QTest::newRow("start fragment, a normal call 3 s later")
            << Steps{at(0, "NA70"), pollAt(500), pollAt(1500), pollAt(2500), at(3000, "NN7002\r")}
            << QStringList{"NN7002"} << QStringList{"NA70"};
        // With no poll, the fragment still goes because the N of NN arrives where a digit should
        // be.
        QTest::newRow("the same without a poll in between")
            << Steps{at(0, "NA70"), at(3000, "NN7002\r")} << QStringList{"NN7002"}
            << QStringList{"NA70"};
        QTest::newRow("start fragment, its own message a minute later")
            << Steps{at(0, "NA60"), pollAt(400), pollAt(1400), at(60000, "NA6002\r")}
            << QStringList{"NA6002"} << QStringList{"NA60"};
        // The first message is unaffected; "NC6" goes when the resent cancel starts a new code
        // inside it.
        QTest::newRow("a cancel's fragment, then the cancel resent")
            << Steps{at(0, "NN6001\r"), at(100, "NC6"), at(200, "NC6001\r")}
            << QStringList{"NN6001", "NC6001"} << QStringList{"NC6"};
        // The trailing lower-case n is held as a possible code start and is dropped once the
        // cancel's code begins.
        QTest::newRow("noise ending in n, then a cancel")
            << Steps{at(0, "noise n"), at(100, "NC1022\r")} << QStringList{"NC1022"}
            << QStringList{"n"};
        QTest::newRow("noise ending in n, a poll, then a cancel")
            << Steps{at(0, "noise n"), pollAt(300), pollAt(1300), at(1400, "NC1022\r")}
            << QStringList{"NC1022"} << QStringList{"n"};
        QTest::newRow("junk ending in N, then a normal call")
            << Steps{at(0, "junkN"), at(100, "NN1021\r")} << QStringList{"NN1021"}
            << QStringList{"N"};
        // At the poll at 200 the fragment is 200 ms old, under one interval, so it is kept and
        // joined.
        QTest::newRow("a split close together is joined")
            << Steps{at(0, "NN0001\rNA00"), pollAt(200), at(300, "01\r")}
            << QStringList{"NN0001", "NA0001"} << QStringList{};
        // The fragment is first seen at the poll at 3000, so it is kept even though it is 3000 ms
        // old.
        QTest::newRow("a busy station reads the rest before it drops a fragment")
            << Steps{at(0, "NN00"), pollAt(3000), at(3001, "01\r")} << QStringList{"NN0001"}
            << QStringList{};
        QTest::newRow("a fragment lives at least one interval")
            << Steps{at(0, "NA00"), pollAt(999), at(1500, "01\r")} << QStringList{"NA0001"}
            << QStringList{};
        // Held at the poll at 500 and 1500 ms old at the poll at 1500, so it is dropped before its
        // rest arrives.
        QTest::newRow("dropped at the first poll one interval old")
            << Steps{at(0, "NA00"), pollAt(500), pollAt(1500), at(1600, "01\r")} << QStringList{}
            << QStringList{"NA00"};
        // At the poll at 1200 the fragment is 1200 ms old counted from "NA" at 0, though its last
        // part came at 800.
        QTest::newRow("its age counts from its first part")
            << Steps{at(0, "NA"), pollAt(400), at(800, "00"), pollAt(1200), at(1300, "01\r")}
            << QStringList{} << QStringList{"NA00"};
        // A finished message is taken at the first poll, so the late CR is skipped and the poll at
        // 2000 drops nothing.
        QTest::newRow("a message without separator is taken at the poll")
            << Steps{at(0, "NN0003"), pollAt(10), at(20, "\r"), pollAt(2000)}
            << QStringList{"NN0003"} << QStringList{};
        // The x where a digit should be ends the fragment without waiting for a poll.
        QTest::newRow("a fragment, junk, then a message")
            << Steps{at(0, "NA0"), at(10, "xyzw"), at(20, "NN0003\r")} << QStringList{"NN0003"}
            << QStringList{"NA0"};
        QTest::newRow("a code where the last digit should be")
            << Steps{at(0, "NN000NC0001\r")} << QStringList{"NC0001"} << QStringList{"NN000"};
        // The second N begins a code, so only the first N is dropped.
        QTest::newRow("a code inside a code")
            << Steps{at(0, "NNA0001\r")} << QStringList{"NA0001"} << QStringList{"N"};
        // Four characters are never taken as a message, so the fragment is held until the poll at
        // 1500 drops it.
        QTest::newRow("only the number's four characters make a message")
            << Steps{at(0, "NC12"), pollAt(500), pollAt(1500)} << QStringList{}
            << QStringList{"NC12"};
    }

    void timing()
    {
        QFETCH(Steps, steps);
        QFETCH(QStringList, calls);
        QFETCH(QStringList, dropped);

        ReceiverFramer framer(PollInterval);
        QStringList actualCalls;
        QStringList actualDropped;
        for (const Step &step : steps) {
            const ReceiverFramer::Output out = step.bytes.isNull()
                                                   ? framer.poll(time(step.ms))
                                                   : framer.feed(step.bytes, time(step.ms));
            // Each handed-on message is seven characters, so stepping by 7 and taking 6 gives code
            // and number without the separator.
            for (qsizetype i = 0; i < out.messages.size(); i += 7)
                actualCalls.append(out.messages.mid(i, 6));
            actualDropped.append(out.dropped);
        }
        QCOMPARE(actualCalls, calls);
        QCOMPARE(actualDropped, dropped);
    }

    // 1000 reads of 38 junk characters each must never hold more than six characters, and a real
    // message framed at the end shows the junk left nothing behind.
    void heldTextNeverExceedsOneMessage()
    {
        ReceiverFramer framer(PollInterval);
        const QString junk = QStringLiteral("abcdefghijklmnopqrstuvwxyz0123456789\r\n");
        for (int i = 0; i < 1000; ++i) {
            QCOMPARE(framer.feed(junk, time(i)).messages, QString());
            QVERIFY(framer.held().size() <= 6);
        }
        QCOMPARE(framer.feed(QStringLiteral("NA0007\r"), time(1000)).messages,
                 QStringLiteral("NA0007\r"));
    }

    void unterminatedMessageIsTakenOnce()
    {
        ReceiverFramer framer(PollInterval);
        framer.feed(QStringLiteral("NN0001"), time(0));
        // A poll at the same instant takes a finished six-character message because it needs no
        // separator; the second poll finds nothing left.
        QCOMPARE(framer.poll(time(0)).messages, QStringLiteral("NN0001"));
        QCOMPARE(framer.poll(time(0)).messages, QString());
        // Its separator arriving late is skipped like any text before a code.
        QCOMPARE(framer.feed(QStringLiteral("\rNC0001\r"), time(0)).messages,
                 QStringLiteral("NC0001\r"));
    }

    void shortHeldTextIsNotTaken()
    {
        ReceiverFramer framer(PollInterval);
        framer.feed(QStringLiteral("NA00"), time(0));
        // Four characters are not a message, so a poll at once neither takes nor drops them.
        QCOMPARE(framer.poll(time(0)).messages, QString());
        QCOMPARE(framer.held(), QStringLiteral("NA00"));
    }
};

QTEST_GUILESS_MAIN(tst_ReceiverFramer)
#include "tst_receiverframer.moc"

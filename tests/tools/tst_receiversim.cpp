/*
 * Checks the receiver simulator's pieces. ReceiverMessage::encode turns a kind and a point into
 * bytes such as "NN0012\r". ScriptReader turns script text into send and wait steps, either one
 * line at a time or as a whole script that stops at its first bad line. TrafficGenerator yields a
 * seeded stream of call and cancel steps, each with a delay. The traffic tests replay those delays
 * on a clock kept in the test, so call lengths and rates are sums of delays, never real time.
 * QTEST_APPLESS_MAIN makes no application object, and nothing here needs an event loop.
 */
#include "receivermessage.h"
#include "scriptreader.h"
#include "trafficgenerator.h"

#include <QSet>
#include <QTest>

#include <map>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using Kind = ReceiverMessage::Kind;

class TestReceiverSim : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void encodesMessages();
    void parsesScriptLines_data();
    void parsesScriptLines();
    void parsesWholeScripts();
    void stopsAtFirstBadLine();
    void trafficKeepsBookOfOpenCalls_data();
    void trafficKeepsBookOfOpenCalls();
    void trafficHoldsToAssistShare();
    void trafficStartsAtOnceWhenAsked();
    void trafficHoldsEveryFewCallsLonger();
    void trafficRepeatsWithSeed();
    void trafficMeetsRate();
};

// Each kind has its own two-letter prefix, and the point is always written as four digits: 12
// becomes "0012", 0 becomes "0000", and 9999 fills the field.
void TestReceiverSim::encodesMessages()
{
    QCOMPARE(ReceiverMessage::encode(Kind::NormalCall, 12), QByteArray("NN0012\r"));
    QCOMPARE(ReceiverMessage::encode(Kind::AssistCall, 0), QByteArray("NA0000\r"));
    QCOMPARE(ReceiverMessage::encode(Kind::Cancel, 9999), QByteArray("NC9999\r"));
}

void TestReceiverSim::parsesScriptLines_data()
{
    // An outcome of "nothing" means neither a step nor an error, as for blank and comment lines.
    // message is the exact bytes a send step must carry, with the reader adding the "\r". waitMs
    // matters only for wait rows.
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("outcome"); // nothing, send, wait or error
    QTest::addColumn<QByteArray>("message");
    QTest::addColumn<int>("waitMs");

    QTest::newRow("empty") << ""
                           << "nothing" << QByteArray() << 0;
    QTest::newRow("blanks") << " \t "
                            << "nothing" << QByteArray() << 0;
    QTest::newRow("comment") << "# bed 12 first"
                             << "nothing" << QByteArray() << 0;
    QTest::newRow("indented comment") << "   #NN0012"
                                      << "nothing" << QByteArray() << 0;
    QTest::newRow("normal call") << "NN0012"
                                 << "send" << QByteArray("NN0012\r") << 0;
    QTest::newRow("assist call") << "NA0007"
                                 << "send" << QByteArray("NA0007\r") << 0;
    QTest::newRow("cancel") << "NC9999"
                            << "send" << QByteArray("NC9999\r") << 0;
    QTest::newRow("point 0000") << "NN0000"
                                << "send" << QByteArray("NN0000\r") << 0;
    QTest::newRow("blanks around") << "\t NA0012  "
                                   << "send" << QByteArray("NA0012\r") << 0;
    // A line from a CRLF file still holds its "\r". The reader treats it as a trailing blank, so
    // the step carries exactly one "\r".
    QTest::newRow("from a CRLF file") << "NC0012\r"
                                      << "send" << QByteArray("NC0012\r") << 0;
    QTest::newRow("trailing comment") << "NA0012 # bed 12"
                                      << "send" << QByteArray("NA0012\r") << 0;
    QTest::newRow("wait") << "wait 250"
                          << "wait" << QByteArray() << 250;
    QTest::newRow("wait 0") << "wait 0"
                            << "wait" << QByteArray() << 0;
    // A wait allows blanks and tabs around its number and a trailing comment, just as a send does.
    QTest::newRow("wait spaced") << "  wait \t 1500  # a while"
                                 << "wait" << QByteArray() << 1500;
    // A wait needs the lower-case keyword, a separating blank and one non-negative whole number of
    // milliseconds. Each of these rows breaks one of those rules.
    QTest::newRow("wait without time") << "wait"
                                       << "error" << QByteArray() << 0;
    QTest::newRow("wait negative") << "wait -5"
                                   << "error" << QByteArray() << 0;
    QTest::newRow("wait fraction") << "wait 1.5"
                                   << "error" << QByteArray() << 0;
    QTest::newRow("wait two numbers") << "wait 5 6"
                                      << "error" << QByteArray() << 0;
    QTest::newRow("wait run together") << "wait5"
                                       << "error" << QByteArray() << 0;
    QTest::newRow("wait upper case") << "WAIT 5"
                                     << "error" << QByteArray() << 0;
    // A send line must be exactly one upper-case code (NN, NA or NC) followed by four digits, with
    // nothing inside it. Two messages may not share a line.
    QTest::newRow("lower-case code") << "nn0012"
                                     << "error" << QByteArray() << 0;
    QTest::newRow("unknown code") << "NX0012"
                                  << "error" << QByteArray() << 0;
    QTest::newRow("three digits") << "NN012"
                                  << "error" << QByteArray() << 0;
    QTest::newRow("five digits") << "NN00123"
                                 << "error" << QByteArray() << 0;
    QTest::newRow("letter in number") << "NN00a2"
                                      << "error" << QByteArray() << 0;
    QTest::newRow("blank inside") << "NN 0012"
                                  << "error" << QByteArray() << 0;
    QTest::newRow("two messages") << "NN0012NC0012"
                                  << "error" << QByteArray() << 0;
}

void TestReceiverSim::parsesScriptLines()
{
    QFETCH(QString, line);
    QFETCH(QString, outcome);
    QFETCH(QByteArray, message);
    QFETCH(int, waitMs);

    const ScriptReader::Line parsed = ScriptReader::parseLine(line);
    // Error and step are checked apart. An error row must have no step, and a "nothing" row has
    // neither, so a blank line and a bad line differ only in the error text.
    QCOMPARE(parsed.error.isEmpty(), outcome != u"error");
    QCOMPARE(parsed.step.has_value(), outcome == u"send" || outcome == u"wait");
    // A send step carries a zero duration and a wait step an empty message, so the whole
    // ScriptStep compares equal only if the unused field is left at its default.
    if (outcome == u"send")
        QCOMPARE(*parsed.step, (ScriptStep{ScriptStep::Kind::Send, message, 0ms}));
    if (outcome == u"wait")
        QCOMPARE(*parsed.step,
                 (ScriptStep{ScriptStep::Kind::Wait, {}, std::chrono::milliseconds(waitMs)}));
}

void TestReceiverSim::parsesWholeScripts()
{
    // Comment and blank lines give no steps, so these five lines give three steps, in order.
    const ScriptReader::Script script =
        ScriptReader::parse(u"# ward 3\nNN0012\nwait 300\n\nNC0012\n");
    QVERIFY(script.error.isEmpty());
    const QList<ScriptStep> expected{{ScriptStep::Kind::Send, "NN0012\r", 0ms},
                                     {ScriptStep::Kind::Wait, {}, 300ms},
                                     {ScriptStep::Kind::Send, "NC0012\r", 0ms}};
    QCOMPARE(script.steps, expected);

    // The same script with CRLF endings must give identical steps. A "\r" is neither doubled in a
    // message nor turned into an extra step.
    const ScriptReader::Script crlf = ScriptReader::parse(u"NN0012\r\nwait 300\r\n\r\nNC0012\r\n");
    QVERIFY(crlf.error.isEmpty());
    QCOMPARE(crlf.steps, expected);
}

void TestReceiverSim::stopsAtFirstBadLine()
{
    const ScriptReader::Script script =
        ScriptReader::parse(u"NN0012\n\n# fine so far\nNN12\nwait x\n");
    QCOMPARE(script.errorLine, 4);
    QVERIFY(script.error.contains(u"NN12"));
    // On an error no steps are returned, not even the good "NN0012" read before it.
    QVERIFY(script.steps.isEmpty());
}

void TestReceiverSim::trafficKeepsBookOfOpenCalls_data()
{
    QTest::addColumn<int>("firstPoint");
    QTest::addColumn<int>("lastPoint");
    QTest::addColumn<double>("rate");

    // At 50 messages a second, the 40 points are crowded and free ones are scarce. With one point,
    // call and cancel at point 7 must alternate. The last two rows try the edges 9999 and 0.
    QTest::newRow("default ward") << 1 << 40 << 0.5;
    QTest::newRow("busy ward") << 1 << 40 << 50.0;
    QTest::newRow("one point") << 7 << 7 << 1.0;
    QTest::newRow("top of the range") << 9990 << 9999 << 5.0;
    QTest::newRow("from point 0") << 0 << 2 << 5.0;
}

// Whatever the load: only free points start a call, only open calls are cancelled, every call
// lasts as long as a call may, and nothing happens outside the range.
void TestReceiverSim::trafficKeepsBookOfOpenCalls()
{
    QFETCH(int, firstPoint);
    QFETCH(int, lastPoint);
    QFETCH(double, rate);

    // Settings are first point, last point, assist share 0.2, rate and seed 42, in that order.
    TrafficGenerator generator({firstPoint, lastPoint, 0.2, rate, 42});
    // startedAt mirrors the generator's open calls, mapping each point to the time its call began.
    // now is the sum of all delays so far.
    std::map<int, std::chrono::milliseconds> startedAt;
    std::chrono::milliseconds now{0};
    int cancels = 0;
    for (int i = 0; i < 5000; ++i) {
        const TrafficGenerator::Step step = generator.next();
        QVERIFY(step.delay >= 0ms);
        QVERIFY2(step.point >= firstPoint && step.point <= lastPoint,
                 qPrintable(QString::number(step.point)));
        now += step.delay;
        // Looked up before the branch, because a cancel needs the entry to be present and a call
        // needs it to be absent.
        const auto open = startedAt.find(step.point);
        if (step.kind == Kind::Cancel) {
            QVERIFY2(open != startedAt.end(),
                     qPrintable(u"cancel of closed point %1"_s.arg(step.point)));
            // The call's length is the sum of the delays between its start and its cancel, and it
            // must lie within ShortestCall and LongestCall.
            QVERIFY(now - open->second >= TrafficGenerator::ShortestCall);
            QVERIFY(now - open->second <= TrafficGenerator::LongestCall);
            startedAt.erase(open);
            ++cancels;
        } else {
            QVERIFY2(open == startedAt.end(),
                     qPrintable(u"second call at open point %1"_s.arg(step.point)));
            startedAt.emplace(step.point, now);
        }
    }
    // Without this check, 5000 steps with no cancel at all would pass the loop without testing any
    // call length.
    QVERIFY(cancels > 0);
}

// A demo begins with a call rather than a random wait; the traffic after it is as usual.
void TestReceiverSim::trafficStartsAtOnceWhenAsked()
{
    // Twenty seeds keep the check from resting on one random draw.
    for (quint32 seed = 0; seed < 20; ++seed) {
        TrafficGenerator::Settings settings{1, 12, 0.2, 0.05, seed};
        settings.startAtOnce = true;
        TrafficGenerator generator(settings);
        const TrafficGenerator::Step first = generator.next();
        QCOMPARE(first.delay, 0ms);
        QVERIFY(first.kind != Kind::Cancel);
    }
}

// Calls 1, 4, 7, ... last the extra time longer than a call may; the others as usual.
void TestReceiverSim::trafficHoldsEveryFewCallsLonger()
{
    TrafficGenerator::Settings settings{1, 40, 0.2, 0.5, 7};
    // The test counts starts itself: started++ % 3 == 0 holds for the 0th, 3rd and 6th start, and
    // so on. Only those calls have their bounds moved up by 100 s.
    settings.longCallEvery = 3;
    settings.longCallExtra = 100s;
    TrafficGenerator generator(settings);
    std::map<int, std::pair<std::chrono::milliseconds, bool>> open; // point -> start, long
    std::chrono::milliseconds now{0};
    int started = 0;
    int longCalls = 0;
    for (int i = 0; i < 2000; ++i) {
        const TrafficGenerator::Step step = generator.next();
        now += step.delay;
        if (step.kind != Kind::Cancel) {
            open[step.point] = {now, started++ % 3 == 0};
            continue;
        }
        // at() throws std::out_of_range if a cancel names a point with no open call.
        const auto [start, isLong] = open.at(step.point);
        open.erase(step.point);
        const auto extra = isLong ? settings.longCallExtra : 0ms;
        QVERIFY(now - start >= TrafficGenerator::ShortestCall + extra);
        QVERIFY(now - start <= TrafficGenerator::LongestCall + extra);
        longCalls += isLong;
    }
    // Shows that long calls were really met and checked, not only ordinary ones.
    QVERIFY(longCalls > 100);
}

void TestReceiverSim::trafficHoldsToAssistShare()
{
    // At share 0.0 no call may be an assist call, and at 1.0 none may be normal. Cancels are
    // allowed in both cases.
    for (const double share : {0.0, 1.0}) {
        TrafficGenerator generator({1, 40, share, 1.0, 3});
        for (int i = 0; i < 500; ++i) {
            const Kind kind = generator.next().kind;
            QVERIFY(kind != (share == 0.0 ? Kind::AssistCall : Kind::NormalCall));
        }
    }
}

void TestReceiverSim::trafficRepeatsWithSeed()
{
    const auto run = [](quint32 seed) {
        TrafficGenerator generator({1, 40, 0.2, 0.5, seed});
        QList<QByteArray> messages;
        for (int i = 0; i < 300; ++i) {
            const TrafficGenerator::Step step = generator.next();
            // Each step is recorded as its delay in milliseconds plus its message, so two runs
            // match only if both timing and content repeat.
            messages.append(QByteArray::number(step.delay.count()) + ' ' + step.message());
        }
        return messages;
    };
    QCOMPARE(run(1234), run(1234));
    // A neighbouring seed must change something within 300 steps, which shows the seed really
    // feeds the draws.
    QVERIFY(run(1234) != run(1235));
}

// Far from full, the traffic runs at the rate asked for.
void TestReceiverSim::trafficMeetsRate()
{
    // At a rate of 2.0, 1000 points stay mostly free, so a full ward never holds the traffic back.
    TrafficGenerator generator({1, 1000, 0.2, 2.0, 99});
    std::chrono::milliseconds elapsed{0};
    const int messages = 20000;
    for (int i = 0; i < messages; ++i)
        elapsed += generator.next().delay;
    // The rate is messages per second of summed delays: 20000 messages over 10000 s gives 2.0, and
    // up to 0.1 either side is allowed.
    const double rate = messages / (elapsed.count() / 1000.0);
    QVERIFY2(qAbs(rate - 2.0) < 0.1, qPrintable(QString::number(rate)));
}

QTEST_APPLESS_MAIN(TestReceiverSim)
#include "tst_receiversim.moc"

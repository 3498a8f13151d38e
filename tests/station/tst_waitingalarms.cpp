/*
 * Drives WaitingAlarms through a QueueFixture whose clock, settings and sound recorder the tests
 * control, feeding call-point messages into the queue and stepping time one second at a time. Each
 * step moves the clock, clears the recorded sounds and runs check(), so a test can tell at which
 * second a call's sound played. It can also read which WaitingState waitingState() gives for a
 * queue and how often the escalated and lateCountChanged signals fired. With default settings the
 * tests expect a normal call to sound first at 120 s, repeat every 10 s and escalate at 300 s.
 * Zero thresholds, cancels, replacements and local clock changes vary that.
 */
#include "base/runtimesettings.h"
#include "intake/clsqueueitems.h"
#include "localzone.h"
#include "queuefixture.h"
#include "recordingsoundplayer.h"
#include "station/waitingalarms.h"
#include "station/waitingstate.h"
#include "testdatabase.h"

#include <QSignalSpy>
#include <QTest>

using Seconds = QList<int>;

class tst_WaitingAlarms : public QObject
{
    Q_OBJECT

private:
    struct Station : QueueFixture
    {
        Station() { queue.Init(db.connection(), 5); }

        // Lets `seconds` pass one second at a time, checking after each, and notes the seconds
        // (since the start) at which `alias` sounded.
        Seconds run(int seconds, const QString &alias)
        {
            Seconds heard;
            for (int i = 0; i < seconds; ++i) {
                clock.advance(1);
                // Sounds are cleared before each check, so a second counts as heard only if
                // check() played the alias in that very second.
                sounds.clear();
                alarms.check();
                // elapsed carries over between calls to run, so the seconds returned count from
                // the first run and not from this one: run(119) then run(1) yields 120.
                elapsed += 1;
                if (sounds.played().contains(alias))
                    heard.append(elapsed);
            }
            return heard;
        }

        WaitingState state(CallPointCodeType type) const
        {
            // Builds the state from the queue's items of that type and that queue's thresholds, at
            // the fixture clock's current time.
            return waitingState(queue.Items(type, 0), WaitingThresholds::forQueue(settings, type),
                                clock.now());
        }

        // Declared in the derived struct, so the base fixture's queue, settings, clock and
        // recorder are all constructed before the alarms that take them.
        WaitingAlarms alarms{queue, settings, clock, sounds};
        int elapsed = 0;
    };

    // Inclusive list of every tenth second: every10(130, 290) gives 130, 140, …, 290, seventeen
    // values, and an empty list when from exceeds to.
    static Seconds every10(int from, int to)
    {
        Seconds result;
        for (int s = from; s <= to; s += 10)
            result.append(s);
        return result;
    }

private Q_SLOTS:
    void normalCallCrossesItsThresholdsOnTheSecond()
    {
        Station station;
        QSignalSpy escalated(&station.alarms, &WaitingAlarms::escalated);
        QSignalSpy late(&station.alarms, &WaitingAlarms::lateCountChanged);
        station.queue.ProcessCallPoint(QStringLiteral("NN0001\r"));
        const auto normal = clsQueueItems::NormalQueue;

        // For 119 seconds the call is silent and on time; the 120th second brings its first
        // reminder sound and makes it late.
        QCOMPARE(station.run(119, SoundPlayer::NormalCallSound), Seconds());
        QCOMPARE(station.state(normal), WaitingState::Waiting);
        QCOMPARE(station.alarms.lateCount(), 0);

        QCOMPARE(station.run(1, SoundPlayer::NormalCallSound), Seconds{120});
        QCOMPARE(station.state(normal), WaitingState::Reminder);
        QCOMPARE(station.alarms.lateCount(), 1);
        QCOMPARE(late.count(), 1);

        // Reminders repeat every ten seconds: run(179) covers seconds 121 to 299 and is heard at
        // 130 through 290.
        QCOMPARE(station.run(179, SoundPlayer::NormalCallSound), every10(130, 290));
        QCOMPARE(station.state(normal), WaitingState::Reminder);
        QCOMPARE(escalated.count(), 0);

        QCOMPARE(station.run(1, SoundPlayer::NormalCallSound), Seconds{300});
        QCOMPARE(station.state(normal), WaitingState::Escalated);
        QCOMPARE(escalated.count(), 1);

        // After escalating, the sound keeps its ten-second beat while neither signal fires again,
        // so each signal marks a change and not every check.
        QCOMPARE(station.run(30, SoundPlayer::NormalCallSound), every10(310, 330));
        QCOMPARE(escalated.count(), 1);
        QCOMPARE(late.count(), 1);
    }

    void cancelEndsItAtOnce_data()
    {
        QTest::addColumn<int>("cancelAt");
        // 125 falls after the reminder, 305 after the escalation.
        QTest::newRow("reminded") << 125;
        QTest::newRow("escalated") << 305;
    }

    void cancelEndsItAtOnce()
    {
        QFETCH(int, cancelAt);
        Station station;
        QSignalSpy escalated(&station.alarms, &WaitingAlarms::escalated);
        station.queue.ProcessCallPoint(QStringLiteral("NN0001\r"));
        QVERIFY(!station.run(cancelAt, SoundPlayer::NormalCallSound).isEmpty());
        // Escalations so far are kept, 0 in the reminded row and 1 in the escalated row, so the
        // last comparison shows the cancel added none.
        const auto escalations = escalated.count();

        // The cancel clears the late count at once, before any further check, and the call stays
        // silent and Finished for the next 400 seconds.
        station.queue.ProcessCallPoint(QStringLiteral("NC0001\r"));
        QCOMPARE(station.alarms.lateCount(), 0);
        QCOMPARE(station.run(400, SoundPlayer::NormalCallSound), Seconds());
        QCOMPARE(station.state(clsQueueItems::NormalQueue), WaitingState::Finished);
        QCOMPARE(station.alarms.lateCount(), 0);
        QCOMPARE(escalated.count(), escalations);
    }

    void zeroTurnsAThresholdOff_data()
    {
        QTest::addColumn<int>("reminder");
        QTest::addColumn<int>("escalate");
        QTest::addColumn<Seconds>("heard");
        QTest::addColumn<WaitingState>("at200");
        QTest::addColumn<WaitingState>("at400");

        // A zero threshold is skipped: with no reminder the first sound is the escalation at 300,
        // and with no escalation reminders run from 120 to 400 and the state never passes
        // Reminder.
        QTest::newRow("no reminder")
            << 0 << 300 << every10(300, 400) << WaitingState::Waiting << WaitingState::Escalated;
        QTest::newRow("no escalation")
            << 120 << 0 << every10(120, 400) << WaitingState::Reminder << WaitingState::Reminder;
        QTest::newRow("both off") << 0 << 0 << Seconds() << WaitingState::Waiting
                                  << WaitingState::Waiting;
        // A reminder set later than the escalation has no effect: the call escalates at 150,
        // sounds from there and stays Escalated at 400.
        QTest::newRow("escalate before reminder")
            << 300 << 150 << every10(150, 400) << WaitingState::Escalated
            << WaitingState::Escalated;
    }

    void zeroTurnsAThresholdOff()
    {
        QFETCH(int, reminder);
        QFETCH(int, escalate);
        QFETCH(Seconds, heard);
        QFETCH(WaitingState, at200);
        QFETCH(WaitingState, at400);

        Station station;
        station.settings.NormalReminderAfter = reminder;
        station.settings.NormalEscalateAfter = escalate;
        station.queue.ProcessCallPoint(QStringLiteral("NN0001\r"));
        // The 400 seconds run in two halves so the state can be checked at 200 and at 400; the
        // sounds of both halves are joined and compared as one list.
        Seconds all = station.run(200, SoundPlayer::NormalCallSound);
        QCOMPARE(station.state(clsQueueItems::NormalQueue), at200);
        all += station.run(200, SoundPlayer::NormalCallSound);
        QCOMPARE(station.state(clsQueueItems::NormalQueue), at400);
        QCOMPARE(all, heard);
    }

    void assistAndNormalSideBySide()
    {
        Station station;
        // Both calls arrive in one message and start at the same second.
        station.queue.ProcessCallPoint(QStringLiteral("NA0001\rNN0002\r"));
        const auto assist = clsQueueItems::AssistQueue;
        const auto normal = clsQueueItems::NormalQueue;

        // The assist call reminds at 30 s, far sooner than the normal call.
        QCOMPARE(station.run(30, SoundPlayer::AssistCallSound), Seconds{30});
        QCOMPARE(station.state(assist), WaitingState::Reminder);
        QCOMPARE(station.state(normal), WaitingState::Waiting);
        QCOMPARE(station.alarms.lateCount(), 1);

        // By second 120 the assist call has escalated and the normal one has reached its reminder,
        // so both count as late; only the assist alias is tracked here.
        QCOMPARE(station.run(90, SoundPlayer::AssistCallSound), every10(40, 120));
        QCOMPARE(station.state(assist), WaitingState::Escalated);
        QCOMPARE(station.state(normal), WaitingState::Reminder);
        QCOMPARE(station.alarms.lateCount(), 2);
    }

    // An assist call for a late normal call takes its place and starts afresh.
    void aLateCallThatLeavesIsNoLongerCounted()
    {
        Station station;
        QSignalSpy late(&station.alarms, &WaitingAlarms::lateCountChanged);
        station.queue.ProcessCallPoint(QStringLiteral("NN0001\rNN0002\r"));
        // Both normal calls cross 120 s in the same check.
        station.run(120, SoundPlayer::NormalCallSound);
        QCOMPARE(station.alarms.lateCount(), 2);

        // The assist message for point 0001 replaces its normal call with one that starts afresh
        // and is not late, so the count drops to 1, which the signal carries as its first
        // argument.
        station.queue.ProcessCallPoint(QStringLiteral("NA0001\r"));
        QCOMPARE(station.alarms.lateCount(), 1);
        QCOMPARE(late.last().first().toInt(), 1);
        // The second cancel of point 0002 is a duplicate: the count is already 0 after the first.
        station.queue.ProcessCallPoint(QStringLiteral("NC0002\rNC0002\r"));
        QCOMPARE(station.alarms.lateCount(), 0);
        // Three signals: 0 to 2 when both calls crossed in one check, 2 to 1, and 1 to 0, with
        // none for the duplicate cancel.
        QCOMPARE(late.count(), 3);
    }

    // Each zone's changes: Berlin's at 02:00 and 03:00 local time, Santiago's at midnight.
    void aCallAcrossAClockChangeWaitsItsRealTime_data()
    {
        // Each press is 20 seconds before a local clock change, so the 40-second wait runs across
        // it; the first two rows of each zone press within a repeated local hour, the third before
        // a skipped one.
        QTest::addColumn<QByteArray>("zone");
        QTest::addColumn<QDateTime>("pressed");
        // Times are given in UTC so each row names one instant even where local time repeats or is
        // skipped.
        const auto utc = [](int year, int month, int day, int hour, int minute, int second) {
            return QDateTime(QDate(year, month, day), QTime(hour, minute, second), Qt::UTC);
        };
        QTest::newRow("Berlin, at the first 02:59:40")
            << QByteArray("Europe/Berlin") << utc(2026, 10, 25, 0, 59, 40);
        QTest::newRow("Berlin, at the second 02:59:40")
            << QByteArray("Europe/Berlin") << utc(2026, 10, 25, 1, 59, 40);
        QTest::newRow("Berlin, before the hour that is skipped")
            << QByteArray("Europe/Berlin") << utc(2027, 3, 28, 0, 59, 40);
        QTest::newRow("Santiago, at the first 23:59:40")
            << QByteArray("America/Santiago") << utc(2026, 4, 5, 2, 59, 40);
        QTest::newRow("Santiago, at the second 23:59:40")
            << QByteArray("America/Santiago") << utc(2026, 4, 5, 3, 59, 40);
        QTest::newRow("Santiago, before the midnight that is skipped")
            << QByteArray("America/Santiago") << utc(2026, 9, 6, 3, 59, 40);
    }

    void aCallAcrossAClockChangeWaitsItsRealTime()
    {
        QFETCH(QByteArray, zone);
        QFETCH(QDateTime, pressed);
        const LocalZone local(zone.constData());
        Station station;
        // Short thresholds, 15 s and 40 s, keep the whole wait near the change.
        station.settings.NormalReminderAfter = 15;
        station.settings.NormalEscalateAfter = 40;
        QSignalSpy escalated(&station.alarms, &WaitingAlarms::escalated);
        // The clock is set in local time 9 seconds before the press and checked once, so the
        // alarms have already seen a time before the change; the call then arrives exactly at
        // pressed.
        station.clock.set(pressed.addSecs(-9).toLocalTime());
        station.alarms.check();
        station.clock.advance(9);
        station.queue.ProcessCallPoint(QStringLiteral("NN0001\r"));
        const auto normal = clsQueueItems::NormalQueue;

        // Seconds count from the press: silent through 14, reminders at 15, 25 and 35, as if no
        // hour were added or removed.
        QCOMPARE(station.run(14, SoundPlayer::NormalCallSound), Seconds());
        QCOMPARE(station.state(normal), WaitingState::Waiting);
        QCOMPARE(station.run(25, SoundPlayer::NormalCallSound), every10(15, 35));
        QCOMPARE(station.state(normal), WaitingState::Reminder);
        QCOMPARE(station.alarms.lateCount(), 1);
        QCOMPARE(escalated.count(), 0);
        // Second 40 escalates between reminder beats: the state and signal change but no sound
        // plays in that second.
        QCOMPARE(station.run(1, SoundPlayer::NormalCallSound), Seconds());
        QCOMPARE(station.state(normal), WaitingState::Escalated);
        QCOMPARE(escalated.count(), 1);
    }

    void oneSoundPerCallTypeAtATime()
    {
        Station station;
        station.queue.ProcessCallPoint(QStringLiteral("NN0001\rNN0002\rNN0003\r"));
        // All three calls arrive together and reach 119 s; that check's sounds are cleared so only
        // second 120 is recorded.
        station.clock.advance(119);
        station.alarms.check();
        station.sounds.clear();
        station.clock.advance(1);
        station.alarms.check();
        // Three calls turning late in the same check give one normal sound, not three, while each
        // is still counted.
        QCOMPARE(station.sounds.played(), QStringList{SoundPlayer::NormalCallSound});
        QCOMPARE(station.alarms.lateCount(), 3);
    }
};

QTEST_GUILESS_MAIN(tst_WaitingAlarms)
#include "tst_waitingalarms.moc"

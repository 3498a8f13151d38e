/*
 * Feeds call-point text into clsQueueItems over a test database and checks what reaches its assist
 * and normal queues, which CallIn and Changed signals and which sounds follow, what rows go into
 * CallTransactions, and when ScanTimeout removes finished calls. describe reduces a queue to its
 * call numbers, marking a finished one with "*", and most checks compare those lists. parse runs
 * each row of parse_data on a fresh Fixture: the before texts are processed first, unwatched, and
 * the spies count only the row's own text. Times change only through f.clock.advance, so written
 * rows can be compared to the second.
 */
#include "base/runtimesettings.h"
#include "intake/clsqueueitems.h"
#include "queuefixture.h"
#include "recordingsoundplayer.h"
#include "testdatabase.h"

#include <QSignalSpy>
#include <QTest>

namespace {

// A queue as the test sees it: each call's number, with "*" behind a finished one.
QStringList describe(const clsQueueItems &queue, CallPointCodeType type)
{
    QStringList calls;
    for (int i = 0; i < queue.Count(type); ++i) {
        const clsQueueItem &call = queue.Items(type, i);
        calls.append(call.CallPoint + (call.isOpen() ? QString() : QStringLiteral("*")));
    }
    return calls;
}

} // namespace

class tst_clsQueueItems : public QObject
{
    Q_OBJECT

private:
    struct Fixture : QueueFixture
    {
        // The timeout is the removal age in seconds passed to Init; with 0, a cancelled call
        // leaves at once.
        explicit Fixture(qint32 timeout = 5)
        {
            settings.NormalSound = true;
            queue.Init(db.connection(), timeout);
        }
    };

private Q_SLOTS:
    void parse_data()
    {
        // The before texts are processed ahead of the spies; callIns counts CallIn signals and
        // changes counts Changed signals for text alone.
        QTest::addColumn<QStringList>("before");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("assist");
        QTest::addColumn<QStringList>("normal");
        QTest::addColumn<int>("callIns");
        QTest::addColumn<int>("changes");

        const QStringList none;
        // A six-character message with no separator is read in full; at five characters there is
        // neither a call nor a CallIn.
        QTest::newRow("six characters, no separator")
            << none << "NN0001" << none << QStringList{"0001"} << 1 << 1;
        QTest::newRow("five characters") << none << "NN000" << none << none << 0 << 0;
        // Three changes: one for the new assist call and two for its cancel, which leaves it
        // queued as finished.
        QTest::newRow("assist and its cancel in one text")
            << none << "NA0001\rNC0001\r" << QStringList{"0001*"} << none << 1 << 3;
        // Lower case still raises CallIn but adds no call and no change.
        QTest::newRow("lower-case code") << none << "nn0001\r" << none << none << 1 << 0;
        QTest::newRow("mixed-case code skipped, next taken")
            << none << "Nn0001\rNA0002\r" << QStringList{"0002"} << none << 1 << 1;
        QTest::newRow("leading text skipped")
            << QStringList{"NN0001\r"} << "xxNC0001\r" << none << QStringList{"0001*"} << 1 << 2;
        // With no separator, only the first message of NN0001NN0002 is taken.
        QTest::newRow("no separator between messages")
            << none << "NN0001NN0002" << none << QStringList{"0001"} << 1 << 1;
        QTest::newRow("CR LF separators") << none << "NN0001\r\nNN0002\r\n"
                                          << none << QStringList{"0001", "0002"} << 1 << 2;
        // An assist for a number that has a normal call moves it to the assist queue, with one
        // change.
        QTest::newRow("assist replaces a normal call")
            << QStringList{"NN0001\r"} << "NA0001\r" << QStringList{"0001"} << none << 1 << 1;
        QTest::newRow("assist already queued skips only itself")
            << QStringList{"NA0001\r"} << "NA0001\rNN0002\r" << QStringList{"0001"}
            << QStringList{"0002"} << 1 << 1;
        QTest::newRow("normal already queued skips only itself")
            << QStringList{"NN0001\rNN0002\r"} << "NN0001\rNC0002\r" << none
            << QStringList{"0001", "0002*"} << 1 << 2;
        QTest::newRow("normal for a queued assist call")
            << QStringList{"NA0001\r"} << "NN0001\r" << QStringList{"0001"} << none << 1 << 0;
        // A normal call for a finished number neither reopens it nor adds it again.
        QTest::newRow("normal for a finished call") << QStringList{"NN0001\rNC0001\r"} << "NN0001\r"
                                                    << none << QStringList{"0001*"} << 1 << 0;
        // A cancel with nothing to cancel still counts two changes.
        QTest::newRow("cancel for no queued call") << none << "NC0009\r" << none << none << 1 << 2;
        // A code followed by fewer than four characters at the end of the text takes them as the
        // number, here 12.
        QTest::newRow("short number at the end")
            << QStringList{"xxNN12"} << "abNC12" << none << QStringList{"12*"} << 1 << 2;
        QTest::newRow("number taken as received")
            << none << "NA12ab\r" << QStringList{"12ab"} << none << 1 << 1;
    }

    void parse()
    {
        QFETCH(QStringList, before);
        QFETCH(QString, text);
        QFETCH(QStringList, assist);
        QFETCH(QStringList, normal);
        QFETCH(int, callIns);
        QFETCH(int, changes);

        Fixture f;
        for (const QString &earlier : before)
            f.queue.ProcessCallPoint(earlier);
        QSignalSpy callIn(&f.queue, &clsQueueItems::CallIn);
        QSignalSpy changed(&f.queue, &clsQueueItems::Changed);

        f.queue.ProcessCallPoint(text);

        QCOMPARE(describe(f.queue, clsQueueItems::AssistQueue), assist);
        QCOMPARE(describe(f.queue, clsQueueItems::NormalQueue), normal);
        QCOMPARE(callIn.size(), callIns);
        // CallIn carries the whole text passed in, not a single message from it.
        if (callIns)
            QCOMPARE(callIn.first().first().toString(), text);
        QCOMPARE(changed.size(), changes);
    }

    void soundsFollowTheSettings()
    {
        Fixture f;
        f.settings.AlertSound = true;
        f.settings.NormalSound = false;
        // With NormalSound off, NN0001 plays nothing and NA0002 plays the assist sound.
        f.queue.ProcessCallPoint(QStringLiteral("NN0001\rNA0002\r"));
        QCOMPARE(f.sounds.played(), QStringList{SoundPlayer::AssistCallSound});

        f.settings.AlertSound = false;
        f.settings.NormalSound = true;
        // With AlertSound off, NA0003 plays nothing, and the repeated NN0004 is skipped as already
        // queued, so one normal sound is added to what played() already holds.
        f.queue.ProcessCallPoint(QStringLiteral("NA0003\rNN0004\rNN0004\r"));
        QCOMPARE(f.sounds.played(),
                 (QStringList{SoundPlayer::AssistCallSound, SoundPlayer::NormalCallSound}));
    }

    void callIsRecordedAndClosed()
    {
        Fixture f;
        f.queue.ProcessCallPoint(QStringLiteral("NA0012\r"));
        const clsQueueItem &call = f.queue.Items(clsQueueItems::AssistQueue, 0);
        // The start row is written at once, so the item already has its row id.
        QVERIFY(call.TransactionID() > 0);
        QCOMPARE(call.CallStart, QDateTime(QDate(2026, 3, 14), QTime(10, 0)));
        QCOMPARE(call.CallPointDisplay, QStringLiteral("0012"));

        const QString row = QStringLiteral("SELECT CallPointCode, CallPoint, CallCode, CallStart, "
                                           "CallEnd FROM CallTransactions "
                                           "WHERE TransID = %1")
                                .arg(call.TransactionID());
        // With no saved name, CallPoint holds the number, and CallEnd shows an open row.
        QCOMPARE(f.db.rows(row), (QList<QVariantList>{{"0012", "0012", "NA", "2026-03-14 10:00:00",
                                                       "1899-12-30 00:00:00"}}));

        f.clock.advance(30);
        f.queue.ProcessCallPoint(QStringLiteral("NC0012\r"));
        QCOMPARE(f.db.rows(row), (QList<QVariantList>{{"0012", "0012", "NA", "2026-03-14 10:00:00",
                                                       "2026-03-14 10:00:30"}}));

        // A second cancel of the finished call moves the same row's CallEnd to 10:00:40 rather
        // than adding a row.
        f.clock.advance(10);
        f.queue.ProcessCallPoint(QStringLiteral("NC0012\r"));
        QCOMPARE(f.db.value(QStringLiteral("SELECT CallEnd FROM CallTransactions")).toString(),
                 QStringLiteral("2026-03-14 10:00:40"));
        QCOMPARE(f.db.value(QStringLiteral("SELECT count(*) FROM CallTransactions")).toInt(), 1);
    }

    void callsShowTheNamesSavedBeforeStartUp()
    {
        TestDatabase db;
        {
            // The directory is destroyed before the queue exists, so the queue must find the name
            // in the database.
            clsCallPoints directory;
            directory.Init(db.connection());
            directory.Load();
            // Saved under "12", this name is shown for the received 0012, while 0013, which has no
            // saved name, shows its number.
            directory.Add(QStringLiteral("12"), QStringLiteral("O'Neill Suite"), 1, {});
        }
        RuntimeSettings settings;
        ManualClock clock;
        RecordingSoundPlayer sounds;
        clsQueueItems queue(settings, clock, sounds);
        queue.Init(db.connection(), 5);
        queue.ProcessCallPoint(QStringLiteral("NA0012\rNN0013\r"));
        QCOMPARE(queue.Items(clsQueueItems::AssistQueue, 0).CallPointDisplay,
                 QStringLiteral("O'Neill Suite"));
        QCOMPARE(queue.Items(clsQueueItems::NormalQueue, 0).CallPointDisplay,
                 QStringLiteral("0013"));
        // Each row's CallPoint holds what the queue displays, either the saved name, apostrophe
        // included, or the number.
        QCOMPARE(db.rows(QStringLiteral("SELECT CallPointCode, CallPoint FROM CallTransactions "
                                        "ORDER BY TransID")),
                 (QList<QVariantList>{{"0012", "O'Neill Suite"}, {"0013", "0013"}}));
    }

    void replacedNormalCallKeepsItsOpenRow()
    {
        Fixture f;
        f.queue.ProcessCallPoint(QStringLiteral("NN0001\r"));
        f.clock.advance(5);
        // The assist call that replaces the normal one gets its own row starting at 10:00:05, and
        // the normal call's row is left open.
        f.queue.ProcessCallPoint(QStringLiteral("NA0001\r"));
        QCOMPARE(f.db.rows(QStringLiteral(
                     "SELECT CallCode, CallStart, CallEnd FROM CallTransactions ORDER BY TransID")),
                 (QList<QVariantList>{{"NN", "2026-03-14 10:00:00", "1899-12-30 00:00:00"},
                                      {"NA", "2026-03-14 10:00:05", "1899-12-30 00:00:00"}}));
    }

    void cancelledCallLeavesAtOnceWithoutRemovalAge()
    {
        // A removal age of 0 makes the cancel of 0001 remove it at once, without a scan.
        Fixture f(0);
        f.queue.ProcessCallPoint(QStringLiteral("NA0001\rNN0002\r"));
        f.queue.ProcessCallPoint(QStringLiteral("NC0001\r"));
        QCOMPARE(describe(f.queue, clsQueueItems::AssistQueue), QStringList());
        QCOMPARE(describe(f.queue, clsQueueItems::NormalQueue), QStringList{"0002"});
    }

    void finishedCallsLeaveOnePerScan()
    {
        Fixture f(5);
        f.queue.ProcessCallPoint(QStringLiteral("NN0001\rNN0002\rNA0003\rNN0004\r"));
        f.queue.ProcessCallPoint(QStringLiteral("NC0001\rNC0002\rNC0003\r"));
        // At four seconds the finished calls are younger than the removal age of 5, so the scan
        // removes none.
        f.clock.advance(4);
        f.queue.ScanTimeout();
        QCOMPARE(describe(f.queue, clsQueueItems::AssistQueue), QStringList{"0003*"});

        f.clock.advance(1);
        f.queue.ScanTimeout(); // the assist call goes first
        QCOMPARE(describe(f.queue, clsQueueItems::AssistQueue), QStringList());
        QCOMPARE(describe(f.queue, clsQueueItems::NormalQueue),
                 (QStringList{"0001*", "0002*", "0004"}));
        // Each scan removes one call, so these two take 0001 and then 0002.
        f.queue.ScanTimeout();
        f.queue.ScanTimeout();
        QCOMPARE(describe(f.queue, clsQueueItems::NormalQueue), QStringList{"0004"});

        // An open call stays however old it is.
        f.clock.advance(24 * 3600);
        f.queue.ScanTimeout();
        QCOMPARE(describe(f.queue, clsQueueItems::NormalQueue), QStringList{"0004"});
    }

    void queueAccessors()
    {
        Fixture f;
        f.queue.ProcessCallPoint(QStringLiteral("NN0001\rNN0002\rNN0003\r"));
        QCOMPARE(f.queue.IndexOf(clsQueueItems::NormalQueue, QStringLiteral("0002")), 1);
        QCOMPARE(f.queue.IndexOf(clsQueueItems::AssistQueue, QStringLiteral("0002")), -1);
        // Type value 2 counts none here, even though three normal calls are queued.
        QCOMPARE(f.queue.Count(CallPointCodeType(2)), 0);
        // Removing index -1 leaves the queue as it was.
        f.queue.Remove(clsQueueItems::NormalQueue, -1);
        QCOMPARE(f.queue.Count(clsQueueItems::NormalQueue), 3);
        f.queue.Remove(clsQueueItems::NormalQueue, 1);
        QCOMPARE(describe(f.queue, clsQueueItems::NormalQueue), (QStringList{"0001", "0003"}));
        f.queue.Clear(clsQueueItems::NormalQueue);
        QCOMPARE(f.queue.Count(clsQueueItems::NormalQueue), 0);
    }
};

QTEST_GUILESS_MAIN(tst_clsQueueItems)
#include "tst_clsqueueitems.moc"

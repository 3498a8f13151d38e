// The whole engine without a window: a station started under QCoreApplication on a real
// database file and a pseudo-terminal takes calls, clears them, rides out a receiver outage
// and closes with its audit entry, taking what the receiver sent a moment before; held writes
// are replayed while calls come in.
#include "databaseholder.h"
#include "intake/clsqueueitems.h"
#include "pseudoterminal.h"
#include "recordingsoundplayer.h"
#include "runningstation.h"
#include "store/heldwritefile.h"
#include "store/heldwritejournal.h"
#include "store/storedtime.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <optional>
#include <thread>

class tst_CallStation : public QObject
{
    Q_OBJECT

    // A station whose receiver is the device given.
    struct Fixture : RunningStation
    {
        explicit Fixture(const QString &device)
        {
            settings.store()->setValue("Serial/COM1", device);
            settings.store()->setValue("Settings/AutoRemoveCall", "1");
        }

        QStringList calls(CallPointCodeType type)
        {
            QStringList numbers;
            for (int i = 0; i < engine.state().count(type); ++i)
                numbers.append(engine.state().call(type, i).number);
            return numbers;
        }

        int recorded(const QString &where = QString())
        {
            return rows(QStringLiteral("SELECT COUNT(*) FROM CallTransactions ") + where)
                .value(0)
                .value(0)
                .toInt();
        }
    };

private Q_SLOTS:
    void runsTheWholeDayWithoutAWindow()
    {
        QTemporaryDir dir;
        const QString device = dir.filePath(QStringLiteral("receiver"));
        std::optional<PseudoTerminal> receiver(std::in_place);
        QVERIFY(QFile::link(receiver->slavePath(), device));
        Fixture f(device);
        EngineAnnouncement changed(f.engine, &StationEngine::callsChanged);
        EngineAnnouncement lost(f.engine, &StationEngine::portLost);
        EngineAnnouncement back(f.engine, &StationEngine::portBack);

        QVERIFY(f.engine.start().problems.isEmpty());
        QVERIFY(f.engine.isRunning());
        QTRY_COMPARE(f.engine.state().health().receiver, EngineHealth::Receiver::Open);
        QCOMPARE(f.audit(), QStringList{"Started Corvalo"});

        // Calls come in and are recorded.
        QVERIFY(receiver->write("NA0001\rNN0002\r"));
        QTRY_COMPARE(f.calls(clsQueueItems::AssistQueue), QStringList{"0001"});
        QTRY_COMPARE(f.calls(clsQueueItems::NormalQueue), QStringList{"0002"});
        QVERIFY(changed.count() >= 2);
        QTRY_COMPARE(f.recorded(), 2);

        // A cancel ends the call; after the set time it leaves the queue. Today's counts, kept
        // for every viewer, follow it at once.
        QTRY_VERIFY(f.engine.state().counts().has_value());
        QCOMPARE(f.engine.state().counts()->standard, 0);
        EngineAnnouncement counted(f.engine, &StationEngine::countsChanged);
        QVERIFY(receiver->write("NC0002\r"));
        QTRY_COMPARE(f.recorded(QStringLiteral("WHERE CallEnd <> '1899-12-30 00:00:00'")), 1);
        QTRY_COMPARE(counted.count(), 1);
        QCOMPARE(f.engine.state().counts()->standard, 1);
        QCOMPARE(f.engine.state().counts()->assist, 0);
        f.clock.advance(2);
        QTRY_COMPARE(f.calls(clsQueueItems::NormalQueue), QStringList());
        QCOMPARE(f.calls(clsQueueItems::AssistQueue), QStringList{"0001"});

        // The receiver goes away and comes back; calls go on.
        receiver.reset();
        QTRY_COMPARE(lost.count(), 1);
        receiver.emplace();
        QFile::remove(device);
        QVERIFY(QFile::link(receiver->slavePath(), device));
        QTRY_COMPARE_WITH_TIMEOUT(back.count(), 1, 10000);
        QVERIFY(receiver->write("NN0003\r"));
        QTRY_COMPARE(f.calls(clsQueueItems::NormalQueue), QStringList{"0003"});
        // The lists hear of a call before the commit of the read it came in.
        QTRY_COMPARE(f.recorded(), 3);

        f.engine.stop(QStringLiteral("Close Corvalo"));
        QVERIFY(!f.engine.isRunning());
        // The outage is in the audit log, the device by its file name.
        const QString name = QFileInfo(device).fileName();
        QCOMPARE(f.audit(), (QStringList{"Started Corvalo", "Receiver port lost: " + name,
                                         "Receiver port back: " + name, "Close Corvalo"}));
    }

    // Messages the port has delivered when the station closes are calls pressed a moment
    // before: with the database locked, they are kept for the next start with the other held
    // writes, before the closing entry.
    void messagesWaitingAtTheCloseAreKept()
    {
        RunningStation f;
        QVERIFY(f.run());
        DatabaseHolder holder(f.databasePath());
        const QByteArray messages = "NN0001\rNA0002\rNN0003\r";
        // Written and closed in one go on the engine's thread: its event loop never sees them.
        bool delivered = false;
        EngineProbe::onEngine(f.engine, [&f, &messages, &delivered](StationEngine &engine) {
            QDeadlineTimer limit(std::chrono::seconds(30));
            delivered = f.receiver.write(messages);
            while (delivered && f.receiver.unread() < messages.size() && !limit.hasExpired())
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            delivered = delivered && f.receiver.unread() == messages.size();
            engine.stop(QStringLiteral("Close Corvalo"));
        });
        QVERIFY(delivered);
        // Kept once the close has waited its while for the database.
        const auto kept = [&f] {
            QFile journal(HeldWriteJournal::besidePath(f.databasePath()));
            QStringList writes;
            if (!journal.open(QIODevice::ReadOnly))
                return writes;
            for (const HeldWriteFile::Batch &batch : HeldWriteFile::read(journal.readAll()).whole) {
                for (const RecordWrite &write : batch.writes)
                    writes.append(write.kind == RecordWrite::Kind::Audit
                                      ? write.action
                                      : write.callCode + write.callPointCode);
            }
            return writes;
        };
        QTRY_COMPARE_WITH_TIMEOUT(
            kept(), (QStringList{"NN0001", "NA0002", "NN0003", "Close Corvalo"}), 30000);
    }

    // A long journal of held writes keeps no call waiting: a call pressed while it is replayed
    // goes in between its batches, and every held row goes in once.
    void aCallIsRecordedDuringALongReplay()
    {
        RunningStation f;
        constexpr int Batches = 3000;
        QByteArray lines;
        for (int i = 0; i < Batches; ++i) {
            RecordWrite call;
            call.callPointCode = call.callPoint = QStringLiteral("0099");
            call.callCode = QStringLiteral("NN");
            call.callStart = f.clock.now().addDays(-1);
            call.callEnd = StoredTime::zero();
            lines += HeldWriteFile::line({HeldWriteFile::newId(), {call}});
        }
        QFile journal(HeldWriteJournal::besidePath(f.databasePath()));
        QVERIFY(journal.open(QIODevice::WriteOnly) && journal.write(lines) == lines.size());
        journal.close();

        QVERIFY(f.engine.start().problems.isEmpty());
        QVERIFY(f.receiver.write("NN0012\r"));
        const QString held = QStringLiteral("SELECT COUNT(*) FROM CallTransactions "
                                            "WHERE CallPointCode = '0099'");
        QTRY_COMPARE_WITH_TIMEOUT(f.rows(held), (QList<QVariantList>{{Batches}}), 120000);
        QTRY_VERIFY(!journal.exists());
        QCOMPARE(f.rows(QStringLiteral(
                     "SELECT (SELECT TransID FROM CallTransactions WHERE CallPointCode = '0012') "
                     "< (SELECT MAX(TransID) FROM CallTransactions WHERE CallPointCode = '0099')")),
                 (QList<QVariantList>{{1}}));
        const QStringList audit = f.audit();
        QCOMPARE(audit.first(), QStringLiteral("Started Corvalo"));
        QCOMPARE(audit.filter(QLatin1String(HeldWriteJournal::ReplayedAction)).size(), Batches);
        f.engine.stop(QStringLiteral("Close Corvalo"));
    }

    void aMissingDatabaseEndsTheStartWithItsStep()
    {
        PseudoTerminal receiver;
        Fixture f(receiver.slavePath());
        QFile::remove(f.databasePath());
        const QList<CallStation::Problem> problems = f.engine.start().problems;
        QCOMPARE(problems.size(), 1);
        QCOMPARE(problems.first().step, CallStation::Step::Database);
        QVERIFY(problems.first().ends);
        QCOMPARE(problems.first().title, QStringLiteral("Cannot find DB"));
        QVERIFY(!f.engine.isRunning());
    }

    void aMissingReceiverIsToldAndTheStationRuns()
    {
        Fixture f(QStringLiteral("/dev/corvalo-no-such-receiver"));
        const QList<CallStation::Problem> problems = f.engine.start().problems;
        QCOMPARE(problems.size(), 2); // the port's own error, then "Port Error"
        for (const CallStation::Problem &problem : problems) {
            QCOMPARE(problem.step, CallStation::Step::Port);
            QVERIFY(!problem.ends);
        }
        QCOMPARE(problems.last().title, QStringLiteral("Port Error"));
        QVERIFY(f.engine.isRunning());
    }

    void aSecondStationOnTheSameDatabaseIsRefused()
    {
        PseudoTerminal receiver;
        Fixture f(receiver.slavePath());
        QVERIFY(f.engine.start().problems.isEmpty());
        RecordingSoundPlayer sounds;
        CallStation second({f.clock, sounds, f.folder.path()});
        const QList<CallStation::Problem> problems = second.start().problems;
        QCOMPARE(problems.size(), 1);
        QCOMPARE(problems.first().step, CallStation::Step::Lock);
        QVERIFY(second.lockHeldByAnother());
        QVERIFY(!second.isRunning());
        f.engine.stop(QStringLiteral("Close Corvalo"));
    }
};

QTEST_GUILESS_MAIN(tst_CallStation)
#include "tst_callstation.moc"

// The whole engine without a window: a station started under QCoreApplication on a real
// database file and a pseudo-terminal takes calls, clears them, rides out a receiver outage
// and closes with its audit entry.
#include "intake/clsqueueitems.h"
#include "manualclock.h"
#include "pseudoterminal.h"
#include "recordingsoundplayer.h"
#include "station/callstation.h"
#include "testdatabase.h"
#include "testsettings.h"

#include <QCoreApplication>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <optional>

class tst_CallStation : public QObject
{
    Q_OBJECT

    struct Fixture
    {
        explicit Fixture(const QString &device)
        {
            settings.store()->setValue("Serial/ReceiverParity", "none");
            settings.store()->setValue("Serial/COM1", device);
            settings.store()->setValue("Settings/AutoRemoveCall", "1");
        }

        QStringList calls(int type)
        {
            QStringList numbers;
            for (qint32 i = 0; i < station.queue().Count(type); ++i)
                numbers.append(station.queue().Items(type, i).CallPoint);
            return numbers;
        }

        TestSettings settings;
        TestDatabase database;
        ManualClock clock{QDateTime(QDate(2026, 3, 14), QTime(10, 0))};
        RecordingSoundPlayer sounds;
        CallStation station{{clock, sounds, database.folder()}};
    };

    static QStringList audit(TestDatabase &database)
    {
        QStringList actions;
        for (const auto &row :
             database.rows(QStringLiteral("SELECT [Action] FROM AppActivity ORDER BY 1")))
            actions.append(row.first().toString());
        return actions;
    }

private Q_SLOTS:
    void runsTheWholeDayWithoutAWindow()
    {
        QTemporaryDir dir;
        const QString device = dir.filePath(QStringLiteral("receiver"));
        std::optional<PseudoTerminal> receiver(std::in_place);
        QVERIFY(QFile::link(receiver->slavePath(), device));
        Fixture f(device);
        QSignalSpy changed(&f.station, &CallStation::callsChanged);
        QSignalSpy lost(&f.station, &CallStation::portLost);
        QSignalSpy back(&f.station, &CallStation::portBack);

        QVERIFY(f.station.start().isEmpty());
        QVERIFY(f.station.isRunning());
        QVERIFY(f.station.port().isOpen());
        QCOMPARE(audit(f.database), QStringList{"Started Corvalo"});

        // Calls come in and are recorded.
        QVERIFY(receiver->write("NA0001\rNN0002\r"));
        QTRY_COMPARE(f.calls(clsQueueItems::AssistQueue), QStringList{"0001"});
        QTRY_COMPARE(f.calls(clsQueueItems::NormalQueue), QStringList{"0002"});
        QVERIFY(changed.size() >= 2);
        QCOMPARE(f.database.value(QStringLiteral("SELECT COUNT(*) FROM CallTransactions")).toInt(),
                 2);

        // A cancel ends the call; after the set time it leaves the queue. Today's counts, kept
        // for every viewer, follow it at once.
        QCOMPARE(f.station.dailyCounter().counts()->standard, 0);
        QSignalSpy counted(&f.station, &CallStation::countsChanged);
        QVERIFY(receiver->write("NC0002\r"));
        QTRY_COMPARE(f.database
                         .value(QStringLiteral("SELECT COUNT(*) FROM CallTransactions "
                                               "WHERE CallEnd <> '1899-12-30 00:00:00'"))
                         .toInt(),
                     1);
        QTRY_COMPARE(counted.size(), 1);
        QCOMPARE(f.station.dailyCounter().counts()->standard, 1);
        QCOMPARE(f.station.dailyCounter().counts()->assist, 0);
        f.clock.advance(2);
        QTRY_COMPARE(f.calls(clsQueueItems::NormalQueue), QStringList());
        QCOMPARE(f.calls(clsQueueItems::AssistQueue), QStringList{"0001"});

        // The receiver goes away and comes back; calls go on.
        receiver.reset();
        QTRY_COMPARE(lost.size(), 1);
        receiver.emplace();
        QFile::remove(device);
        QVERIFY(QFile::link(receiver->slavePath(), device));
        QTRY_COMPARE_WITH_TIMEOUT(back.size(), 1, 10000);
        QVERIFY(receiver->write("NN0003\r"));
        QTRY_COMPARE(f.calls(clsQueueItems::NormalQueue), QStringList{"0003"});
        QCOMPARE(f.database.value(QStringLiteral("SELECT COUNT(*) FROM CallTransactions")).toInt(),
                 3);

        f.station.stop(QStringLiteral("Close Corvalo"));
        QVERIFY(!f.station.isRunning());
        // The outage is in the audit log, as an entry's 50 characters hold it.
        const auto entry = [&device](const char *action) {
            return (QLatin1String(action) + device).left(50);
        };
        QCOMPARE(audit(f.database),
                 (QStringList{"Close Corvalo", entry("Receiver port back: "),
                              entry("Receiver port lost: "), "Started Corvalo"}));
    }

    void aMissingDatabaseEndsTheStartWithItsStep()
    {
        PseudoTerminal receiver;
        Fixture f(receiver.slavePath());
        QFile::remove(f.database.path());
        const QList<CallStation::Problem> problems = f.station.start();
        QCOMPARE(problems.size(), 1);
        QCOMPARE(problems.first().step, CallStation::Step::Database);
        QVERIFY(problems.first().ends);
        QCOMPARE(problems.first().title, QStringLiteral("Cannot find DB"));
        QVERIFY(!f.station.isRunning());
    }

    void aMissingReceiverIsToldAndTheStationRuns()
    {
        Fixture f(QStringLiteral("/dev/corvalo-no-such-receiver"));
        const QList<CallStation::Problem> problems = f.station.start();
        QCOMPARE(problems.size(), 1);
        QCOMPARE(problems.first().step, CallStation::Step::Port);
        QVERIFY(!problems.first().ends);
        QVERIFY(f.station.isRunning());
    }

    void aSecondStationOnTheSameDatabaseIsRefused()
    {
        PseudoTerminal receiver;
        Fixture f(receiver.slavePath());
        QVERIFY(f.station.start().isEmpty());
        RecordingSoundPlayer sounds;
        CallStation second({f.clock, sounds, f.database.folder()});
        QCOMPARE(second.takeLock(), CallStation::LockState::HeldByAnother);
        const QList<CallStation::Problem> problems = second.start();
        QCOMPARE(problems.size(), 1);
        QCOMPARE(problems.first().step, CallStation::Step::Lock);
        f.station.stop(QStringLiteral("Close Corvalo"));
    }
};

QTEST_GUILESS_MAIN(tst_CallStation)
#include "tst_callstation.moc"

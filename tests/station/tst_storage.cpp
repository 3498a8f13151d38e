#include "engineprobe.h"
#include "intake/clsqueueitems.h"
#include "manualclock.h"
#include "pseudoterminal.h"
#include "recordingsoundplayer.h"
#include "smalldisk.h"
#include "station/callstation.h"
#include "station/stationengine.h"
#include "store/database.h"
#include "testdatabase.h"
#include "testsettings.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <optional>

// The disk and the file the station's database lives in: a disk that fills up, a file that
// goes away while the station runs.
class tst_Storage : public QObject
{
    Q_OBJECT

    static void checkStorage(CallStation &station)
    {
        EngineProbe::onEngine(station, [](StationEngine &engine) { engine.checkStorage(); });
        settleEngine(station);
    }

    // What the station says in its notices, from now on.
    struct Said
    {
        explicit Said(const CallStation &station)
        {
            QObject::connect(&station.notices(), &StationNotices::posted,
                             [this](const StationNotice &notice) { texts.append(notice.text); });
        }
        QString all() const { return texts.join(QLatin1Char('\n')); }
        QStringList texts;
    };

private Q_SLOTS:
    // Below the threshold the station warns once, in the band, the audit log and its health;
    // once more when there is room again.
    void lowDiskSpaceIsWarnedOnceAndItsEnd()
    {
        SmallDisk disk;
        if (!disk.isMounted())
            QSKIP("this test may not mount the small filesystem it fills");
        TestDatabase::createFile(Database::filePath(disk.path()));
        TestSettings settings;
        settings.store()->setValue("Settings/LowDiskWarningMB", "2");
        PseudoTerminal receiver;
        settings.store()->setValue("Serial/ReceiverParity", "none");
        settings.store()->setValue("Serial/COM1", receiver.slavePath());
        ManualClock clock;
        RecordingSoundPlayer sounds;
        CallStation station({clock, sounds, disk.path()});
        const Said said(station);
        QVERIFY(station.start().problems.isEmpty());
        settleEngine(station);
        QVERIFY(!station.state().health().lowDisk);
        QVERIFY(station.state().health().freeDiskMB.value_or(0) >= 2);

        disk.fill(1024 * 1024); // below the threshold, with room for the audit entry
        checkStorage(station);
        checkStorage(station);
        QVERIFY(station.state().health().lowDisk);
        QVERIFY(station.state().health().freeDiskMB.value_or(2) < 2);
        QVERIFY2(said.all().contains(QStringLiteral("nearly full: 1 MB free")),
                 qPrintable(said.all()));

        QFile::remove(disk.path() + QStringLiteral("/filler"));
        checkStorage(station);
        QVERIFY(!station.state().health().lowDisk);
        QVERIFY2(said.all().contains(QStringLiteral("has room again")), qPrintable(said.all()));
        const QList<QVariantList> entries = TestDatabase::rowsIn(
            Database::filePath(disk.path()),
            QStringLiteral("SELECT [Action] FROM AppActivity WHERE [Action] LIKE '%disk space%' "
                           "ORDER BY rowid"));
        QCOMPARE(entries.size(), 2);
        QCOMPARE(entries.at(0).value(0).toString(), QStringLiteral("Low disk space: 1 MB free"));
        QVERIFY(
            entries.at(1).value(0).toString().startsWith(QStringLiteral("Disk space recovered: ")));
        station.stop(QStringLiteral("Close Corvalo"));
    }

    // Calls that come after the file was deleted are held, not written into the deleted file,
    // kept at the close, and written once the file is back. The cancel of a call the lost file
    // had goes to no call of the file put back: it is kept aside and said.
    void aDatabaseFileThatGoesAwayHoldsTheCalls()
    {
        QTemporaryDir folder;
        const QString database = Database::filePath(folder.path());
        TestDatabase::createFile(database);
        const QString backup = folder.filePath(QStringLiteral("backup.mdb"));
        QVERIFY(QFile::copy(database, backup));
        TestSettings settings;
        PseudoTerminal receiver;
        settings.store()->setValue("Serial/ReceiverParity", "none");
        settings.store()->setValue("Serial/COM1", receiver.slavePath());
        ManualClock clock;
        RecordingSoundPlayer sounds;
        const auto rows = [&database] {
            return TestDatabase::rowsIn(database,
                                        QStringLiteral("SELECT CallPointCode FROM CallTransactions "
                                                       "ORDER BY TransID"));
        };
        const QString open = QStringLiteral("1899-12-30 00:00:00");
        {
            CallStation station({clock, sounds, folder.path()});
            const Said said(station);
            QVERIFY(station.start().problems.isEmpty());
            QVERIFY(receiver.write("NN0001\r"));
            QTRY_COMPARE(rows(), (QList<QVariantList>{{"0001"}}));

            QVERIFY(QFile::remove(database));
            QVERIFY(receiver.write("NN0002\rNN0003\r"));
            QTRY_COMPARE(station.state().count(clsQueueItems::NormalQueue), 3);
            clock.advance(30);
            QVERIFY(receiver.write("NC0001\r"));
            QTRY_COMPARE_WITH_TIMEOUT(station.state().health().heldWrites, 3, 30000);
            checkStorage(station);
            const QString lost = QStringLiteral("The database file Corvalo.mdb was removed or "
                                                "replaced while Corvalo was running");
            QVERIFY2(said.all().contains(lost), qPrintable(said.all()));
            QCOMPARE(station.state().health().databaseProblem, lost);
            QCOMPARE(station.state().health().heldWrites, 3);
            QVERIFY(!station.state().health().databaseWritable);
            station.stop(QStringLiteral("Close Corvalo"));
        }

        // The backup put back, without what the lost file left beside it, the next start writes
        // what was held.
        for (const char *leftBeside : {"-wal", "-shm"})
            QFile::remove(database + QLatin1String(leftBeside));
        QVERIFY(QFile::copy(backup, database));
        CallStation next({clock, sounds, folder.path()});
        const Said said(next);
        const auto problems = next.start().problems;
        QVERIFY2(problems.isEmpty(), qPrintable(problems.value(0).text));
        QTRY_COMPARE(rows(), (QList<QVariantList>{{"0002"}, {"0003"}}));
        const QString aside = database + QStringLiteral(".held.unmatched");
        QTRY_VERIFY2_WITH_TIMEOUT(said.all().contains(aside), qPrintable(said.all()), 30000);
        QCOMPARE(
            TestDatabase::rowsIn(database, QStringLiteral("SELECT CallEnd FROM "
                                                          "CallTransactions ORDER BY TransID")),
            (QList<QVariantList>{{open}, {open}}));
        QVERIFY(QFile::exists(aside));
        const QList<QVariantList> audit =
            TestDatabase::rowsIn(database, QStringLiteral("SELECT [Action] FROM AppActivity"));
        QVERIFY(audit.contains(QVariantList{QStringLiteral("Close Corvalo")}));
        QVERIFY(audit.contains(QVariantList{QStringLiteral("Held ends unmatched: 1 kept")}));
        next.stop(QString());
    }
};

QTEST_GUILESS_MAIN(tst_Storage)
#include "tst_storage.moc"

#pragma once

// A station as it runs without a window: its database in a temporary folder, its settings in
// a temporary store, its receiver on a pseudo-terminal, a clock the test sets and a sound
// player that notes what it played. Settings and call points may be planted before run().
#include "engineprobe.h"
#include "manualclock.h"
#include "pseudoterminal.h"
#include "recordingsoundplayer.h"
#include "station/callstation.h"
#include "store/database.h"
#include "testdatabase.h"
#include "testsettings.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

struct RunningStation
{
    RunningStation()
    {
        TestDatabase::createFile(databasePath());
        settings.store()->setValue("Serial/ReceiverParity", "none");
        settings.store()->setValue("Serial/COM1", receiver.slavePath());
    }

    QString databasePath() const { return Database::filePath(folder.path()); }

    void addCallPoint(const QString &number, const QString &name)
    {
        TestDatabase::addCallPoint(databasePath(), number, name);
    }

    // All start steps; true when the station runs.
    bool run()
    {
        engine.start();
        return engine.isRunning();
    }

    // Writes to the receiver and waits until the station has taken the text and its viewers
    // have heard all it changed.
    void send(const QByteArray &text)
    {
        EngineAnnouncement changed(engine, &StationEngine::callsChanged);
        QVERIFY(receiver.write(text));
        QVERIFY(changed.waitFor(1));
        settleEngine(engine);
    }

    QList<QVariantList> rows(const QString &sql)
    {
        return TestDatabase::rowsIn(databasePath(), sql);
    }

    QStringList audit() { return TestDatabase::auditIn(databasePath()); }

    QTemporaryDir folder;
    TestSettings settings;
    PseudoTerminal receiver;
    ManualClock clock{QDateTime(QDate(2026, 3, 14), QTime(10, 0))};
    RecordingSoundPlayer sounds;
    CallStation engine{{clock, sounds, folder.path()}};
};

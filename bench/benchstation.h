#pragma once

// A running station on a pseudo-terminal receiver, its database holding 1000 named call points,
// for the benchmarks: the station's own engine, with its settings in a temporary store and
// finished calls leaving at once.
#include "base/clock.h"
#include "benchdatabase.h"
#include "benchsupport.h"
#include "station/callstation.h"

#include <QSettings>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <functional>

namespace Bench {

struct Station
{
    // `prepare`, when given, sets the station up further before it starts (settings, services).
    explicit Station(const QString &device,
                     const std::function<void(CallStation &)> &prepare = nullptr)
    {
        {
            QSettings store(QStringLiteral("Corvalo"), QStringLiteral("Corvalo"));
            store.setValue("Serial/COM1", device);
            store.setValue("Serial/ReceiverParity", "none");
            // A cancelled call leaves at once, so its number may start again.
            store.setValue("Settings/AutoRemoveCall", "0");
        }
        addCallPoints(openDatabase(createDatabase(folder)), 1000);
        QSqlDatabase::removeDatabase(QLatin1String(QSqlDatabase::defaultConnection));
        if (prepare)
            prepare(engine);
        if (!engine.start().problems.isEmpty())
            qFatal("the station did not start on %s", qPrintable(device));
    }

    ~Station() { engine.stop(QString()); }

    // A connection of the benchmark's own, on its thread.
    QSqlDatabase &conn() { return engine.connection(); }

    // The settings of this station, which its engine reads from the start: several stations
    // in one run each have their own.
    struct ConfigFolder
    {
        ConfigFolder()
        {
            QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope,
                               dir.filePath(QStringLiteral("config")));
        }
        QTemporaryDir dir;
    } config;
    QTemporaryDir folder;
    SystemClock clock;
    SilentSounds sounds;
    CallStation engine{{clock, sounds, folder.path()}};

private:
    // A large site's directory, so every call looks its name up among many.
    static void addCallPoints(QSqlDatabase conn, int count)
    {
        conn.transaction();
        QSqlQuery insert(conn);
        insert.prepare(
            QStringLiteral("INSERT INTO CallPoints ([Value], DisplayValue) VALUES (?, ?)"));
        for (int i = 0; i < count; ++i) {
            insert.addBindValue(QString::number(i).rightJustified(4, QLatin1Char('0')));
            insert.addBindValue(QStringLiteral("Room %1").arg(i));
            insert.exec();
        }
        conn.commit();
        conn.close();
    }
};

} // namespace Bench

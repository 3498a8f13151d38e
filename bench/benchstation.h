#pragma once

// The call engine of a station on a pseudo-terminal receiver and a database of 1000 named
// call points, for the benchmarks.
#include "base/clock.h"
#include "base/runtimesettings.h"
#include "benchdatabase.h"
#include "benchsupport.h"
#include "intake/clsqueueitems.h"
#include "intake/receiverport.h"
#include "station/dailycounts.h"
#include "station/waitingalarms.h"
#include "store/database.h"

#include <QSqlQuery>

namespace Bench {

struct Station
{
    Station(const QString &path, const QString &device)
    {
        conn = openDatabase(path);
        addCallPoints(1000);
        queue.Init(conn, 0);
        QObject::connect(&port, &ReceiverPort::messagesArrived, &queue,
                         &clsQueueItems::ProcessCallPoint);
        SerialLine line;
        line.device = device;
        line.parity = QSerialPort::NoParity;
        if (port.TestAndOpenPort(line))
            qFatal("cannot open %s", qPrintable(device));
        counts.start(conn);
        QObject::connect(&queue, &clsQueueItems::CallEnded, &counts, &DailyCounter::recount);
    }

    // A large site's directory, so every call looks its name up among many.
    void addCallPoints(int count)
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
    }

    QSqlDatabase conn;
    RuntimeSettings settings;
    SystemClock clock;
    SilentSounds sounds;
    clsQueueItems queue{settings, clock, sounds};
    WaitingAlarms alarms{queue, settings, clock, sounds};
    DailyCounter counts{clock};
    ReceiverPort port;
};

} // namespace Bench

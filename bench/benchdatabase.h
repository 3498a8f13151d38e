#pragma once

// A new station database in a temporary folder, for the benchmarks; any failure ends the run.
#include "store/database.h"
#include "store/installeddatabase.h"
#include "store/storedtime.h"

#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <cmath>
#include <cstdio>

namespace Bench {

inline QString createDatabase(const QTemporaryDir &dir)
{
    const QString path = Database::filePath(dir.path());
    QString error;
    if (!createDatabase(path, &error))
        qFatal("%s", qPrintable(error));
    return path;
}

inline QSqlDatabase openDatabase(const QString &path)
{
    QSqlDatabase conn = QSqlDatabase::addDatabase(QLatin1String(Database::DriverName));
    if (!Database::OpenDatabaseConnection(conn, path))
        qFatal("cannot open %s", qPrintable(path));
    return conn;
}

// Most calls answered within a few minutes, a few left waiting long: an exponential time of
// 100 s on average, and one call in thirty waiting 5 to 40 minutes more.
inline qint64 responseSeconds(QRandomGenerator &random)
{
    qint64 seconds = 5 + qint64(-100.0 * std::log(1.0 - random.generateDouble()));
    if (random.bounded(30) == 0)
        seconds += 300 + random.bounded(2100);
    return seconds;
}

// `calls` calls of `points` call points spread evenly over the `years` before `lastCall`, in
// time order as the station records them, and an audit entry for every hundred calls.
inline void fillCalls(QSqlDatabase &conn, qint64 calls, int points, int years,
                      const QDateTime &lastCall)
{
    QElapsedTimer timer;
    timer.start();
    QRandomGenerator random(20261213);
    conn.transaction();
    QSqlQuery insert(conn);
    insert.prepare(QStringLiteral("INSERT INTO CallPoints ([Value], DisplayValue) VALUES (?, ?)"));
    for (int point = 0; point < points; ++point) {
        insert.addBindValue(QString::number(point).rightJustified(4, QLatin1Char('0')));
        insert.addBindValue(QStringLiteral("Room %1").arg(point));
        insert.exec();
    }
    insert.prepare(QStringLiteral("INSERT INTO CallTransactions (CallPointCode, CallPoint, "
                                  "CallCode, CallStart, CallEnd) VALUES (?, ?, ?, ?, ?)"));
    const qint64 span = qint64(years) * 365 * 24 * 3600;
    const QDateTime first = lastCall.addSecs(-span);
    for (qint64 call = 0; call < calls; ++call) {
        const QDateTime start = first.addSecs(span * call / calls);
        const int point = int(random.bounded(points));
        insert.addBindValue(QString::number(point).rightJustified(4, QLatin1Char('0')));
        insert.addBindValue(QStringLiteral("Room %1").arg(point));
        insert.addBindValue(random.bounded(5) == 0 ? QStringLiteral("NA") : QStringLiteral("NN"));
        insert.addBindValue(StoredTime::toText(start));
        insert.addBindValue(StoredTime::toText(start.addSecs(responseSeconds(random))));
        insert.exec();
    }
    insert.prepare(
        QStringLiteral("INSERT INTO AppActivity ([Action], TimeDateStamp) VALUES (?, ?)"));
    for (qint64 entry = 0; entry < calls / 100; ++entry) {
        insert.addBindValue(QStringLiteral("Started Corvalo"));
        insert.addBindValue(StoredTime::toText(first.addSecs(span * entry / (calls / 100))));
        insert.exec();
    }
    conn.commit();
    std::printf("built %lld calls over %d years, %d call points: %.1f s\n",
                static_cast<long long>(calls), years, points, timer.elapsed() / 1000.0);
}

} // namespace Bench

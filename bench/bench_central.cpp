// The central link under a site's load, against a private PostgreSQL server that syncs its
// writes to disk as a real one does. First twenty stations at the receiver line's full rate (62
// messages a second each) for a minute: each call's lag from its separator written to the
// station's line to its row committed on the central server. Then one station's backlog of
// 250,000 calls, recorded while the server was away, drained once it is back, with the
// station's own latency (separator to committed row) while it drains and without forwarding.
//   bench_central [stations [seconds [backlog]]]
#include "base/zonefile.h"
#include "benchsite.h"
#include "station/stationengine.h"
#include "store/database.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QSqlError>
#include <QSqlQuery>

#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

namespace {

using namespace Bench;

qint64 number(PostgresServer &server, const QString &sql)
{
    return server.rows(sql).value(0).value(0).toLongLong();
}

// The benchmark's stopwatch in the site's tables: when each call's row first arrived, by the
// server's clock.
void prepareSite(PostgresServer &server)
{
    if (!server.execute(QStringLiteral("ALTER TABLE corvalo.calls ADD COLUMN arrived timestamptz "
                                       "NOT NULL DEFAULT clock_timestamp()")))
        qFatal("cannot add the arrival time");
}

// Every station's line at the full rate: a call starts and ends in turn on each.
void lag(PostgresServer &server, int count, int seconds)
{
    ForwardingStations stations = lagStations(server, count);
    LineRateWriter writer(stations, seconds);
    const qint64 calls = writer.calls();
    const QString arrivedCount =
        QStringLiteral("SELECT count(*) FROM corvalo.calls WHERE station LIKE 'Lag %'");
    QElapsedTimer sinceLook;
    const bool all = waitFor(
        [&] {
            if (!writer.written() || (sinceLook.isValid() && sinceLook.elapsed() < 1000))
                return false;
            sinceLook.start();
            return number(server, arrivedCount) >= calls;
        },
        (seconds + 120) * 1000);
    writer.finish();

    std::vector<double> lags;
    for (const QVariantList &row : server.rows(
             QStringLiteral("SELECT substr(station, 5)::int, trans_id, "
                            "(extract(epoch FROM arrived) * 1000000)::bigint FROM corvalo.calls "
                            "WHERE station LIKE 'Lag %'"))) {
        const qint64 sent =
            writer.sentAt(size_t(row.value(0).toInt()), row.value(1).toLongLong() - 1);
        if (sent >= 0)
            lags.push_back(double(row.value(2).toLongLong() - sent) / 1000.0);
    }
    std::printf(
        "%d stations at %d messages/s for %d s: %zu of %lld calls on the central server%s\n", count,
        LineRate, seconds, lags.size(), qlonglong(calls),
        all ? "" : " (timed out waiting for the rest)");
    if (!lags.empty())
        std::printf("forwarding lag, separator to central row: median %.0f ms, p99 %.0f ms, "
                    "max %.0f ms\n",
                    percentile(lags, 0.5), percentile(lags, 0.99), percentile(lags, 1.0));
}

// Single messages sent one at a time, each timed from its separator to its row committed and
// announced, until `enough` says so.
std::vector<double> ownLatency(Bench::Station &station, PseudoTerminal &receiver,
                               const std::function<bool(int)> &enough)
{
    std::vector<double> times;
    QEventLoop loop;
    QObject::connect(&station.engine.engine(), &StationEngine::callsChanged, &loop,
                     &QEventLoop::quit);
    QElapsedTimer timer;
    for (int i = 0; !enough(i); ++i) {
        timer.start();
        receiver.write(message(i % 2 == 0 ? "NN" : "NC", (i / 2) % 40));
        loop.exec();
        times.push_back(double(timer.nsecsElapsed()) / 1e6);
        // At the line's rate, not faster: the station's own work, not a queue, is timed.
        std::this_thread::sleep_until(std::chrono::steady_clock::now() +
                                      std::chrono::milliseconds(1000 / LineRate));
    }
    return times;
}

void printLatency(const char *what, const std::vector<double> &times)
{
    std::printf("%s (%zu messages): median %.3f ms, p99 %.3f ms, max %.3f ms\n", what, times.size(),
                percentile(times, 0.5), percentile(times, 0.99), percentile(times, 1.0));
}

// Calls recorded while the server was away, each started and ended as the station records
// them, written straight into the station's database beside it.
void recordBacklog(const QString &databasePath, int calls)
{
    const QString name = QStringLiteral("backlog");
    {
        QSqlDatabase conn = QSqlDatabase::addDatabase(QLatin1String(Database::DriverName), name);
        if (!Database::OpenDatabaseConnection(conn, databasePath) || !conn.transaction())
            qFatal("cannot open the station's database");
        QSqlQuery query(conn);
        query.exec(QStringLiteral("SELECT ifnull(max(TransID), 0) FROM CallTransactions"));
        query.next();
        const qint64 before = query.value(0).toLongLong();
        query.prepare(QStringLiteral("INSERT INTO CallTransactions (CallPointCode, CallPoint, "
                                     "CallCode, CallStart, CallEnd) VALUES (?, ?, 'NN', "
                                     "datetime('2026-12-01 00:00:00', ? || ' seconds'), "
                                     "'1899-12-30 00:00:00')"));
        for (int i = 0; i < calls; ++i) {
            const QString point = QString::number(i % 1000).rightJustified(4, QLatin1Char('0'));
            query.addBindValue(point);
            query.addBindValue(QStringLiteral("Room %1").arg(i % 1000));
            query.addBindValue(i / 60);
            if (!query.exec())
                qFatal("cannot record the backlog: %s", qPrintable(query.lastError().text()));
        }
        query.prepare(QStringLiteral("UPDATE CallTransactions SET CallEnd = datetime(CallStart, "
                                     "'+40 seconds') WHERE TransID > ?"));
        query.addBindValue(before);
        if (!query.exec() || !conn.commit())
            qFatal("cannot end the backlog's calls");
    }
    QSqlDatabase::removeDatabase(name);
}

void drain(PostgresServer &server, int calls)
{
    ForwardingStation drained(server, QStringLiteral("Drain"), false);
    Bench::Station &station = *drained.station;
    PseudoTerminal &receiver = drained.receiver;
    printLatency("own latency without forwarding",
                 ownLatency(station, receiver, [](int sent) { return sent >= 1000; }));

    station.engine.store().setText(CentralKey::Enabled, QStringLiteral("true"));
    station.engine.applyServices();
    if (!waitFor([&] { return drained.up(); }, 60000))
        qFatal("the station did not reach the central server");
    if (!server.stop())
        qFatal("cannot stop the server");
    recordBacklog(station.engine.databasePath(), calls);
    if (!waitFor(
            [&] { return drained.forwarder->status().state == CentralLinkStatus::State::Down; },
            60000))
        qFatal("the station did not notice the server's outage");

    bool back = false;
    QObject::connect(
        &station.engine.notices(), &StationNotices::posted, [&back](const StationNotice &notice) {
            back = back || notice.text.contains(QLatin1String("central server is back"));
        });
    if (!server.start())
        qFatal("cannot start the server");
    QElapsedTimer draining;
    draining.start();
    qint64 drainedAfter = -1;
    const std::vector<double> during = ownLatency(station, receiver, [&](int) {
        if (back && drainedAfter < 0)
            drainedAfter = draining.elapsed();
        return drainedAfter >= 0 || draining.elapsed() > 600000;
    });
    const qint64 central = number(
        server, QStringLiteral("SELECT count(*) FROM corvalo.calls WHERE station = 'Drain'"));
    if (drainedAfter < 0)
        std::printf("backlog of %d calls: not drained within 600 s (%lld calls there)\n", calls,
                    qlonglong(central));
    else
        std::printf("backlog of %d calls drained in %.1f s after the server came back (%lld "
                    "calls there)\n",
                    calls, double(drainedAfter) / 1000.0, qlonglong(central));
    printLatency("own latency while the backlog drains", during);
}

} // namespace

int main(int argc, char *argv[])
{
    ZoneFile::readOnce(); // as the program does
    QCoreApplication app(argc, argv);
    const int stations = argc > 1 ? QByteArray(argv[1]).toInt() : 20;
    const int seconds = argc > 2 ? QByteArray(argv[2]).toInt() : 60;
    const int backlog = argc > 3 ? QByteArray(argv[3]).toInt() : 250000;
    if (!PostgresServer::available())
        qFatal("PostgreSQL 15 and libqt6sql6-psql are needed");
    PostgresServer server(true);
    if (!server.start() || !server.setUpSite())
        qFatal("the central server did not start");
    prepareSite(server);
    lag(server, stations, seconds);
    drain(server, backlog);
    return 0;
}

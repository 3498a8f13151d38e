// How fast a call gets from the receiver line into the database: the time from a message's
// separator written to a pseudo-terminal to its row committed, as another connection sees it,
// and the sustained rate the engine takes.
#include "base/clock.h"
#include "base/runtimesettings.h"
#include "benchstation.h"
#include "intake/clsqueueitems.h"
#include "intake/receiverport.h"
#include "intake/soundplayer.h"
#include "pseudoterminal.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

namespace {

using Bench::Station;

using Bench::message;
using Bench::percentile;

qint64 countOf(QSqlDatabase &conn, const QString &sql)
{
    QSqlQuery query(conn);
    query.exec(sql);
    return query.next() ? query.value(0).toLongLong() : -1;
}

const QString Rows = QStringLiteral("SELECT count(*) FROM CallTransactions");
const QString Ended =
    QStringLiteral("SELECT count(*) FROM CallTransactions WHERE CallEnd <> '1899-12-30 00:00:00'");

// Reads the database through a connection of its own, as another program would, until `sql`
// counts `target`: the moment the engine's commit is visible.
void waitForCount(QSqlDatabase &conn, const QString &sql, qint64 target)
{
    while (countOf(conn, sql) < target)
        std::this_thread::yield();
}

// Latency of single messages sent one at a time: calls start and end in turn.
void latency(Station &station, PseudoTerminal &receiver, int count)
{
    std::vector<double> starts, ends;
    QSqlDatabase &conn = station.conn();
    qint64 rows = countOf(conn, Rows);
    qint64 ended = countOf(conn, Ended);
    QElapsedTimer timer;
    for (int i = 0; i < count; ++i) {
        const int point = i % 40;
        timer.start();
        receiver.write(message("NN", point));
        waitForCount(conn, Rows, ++rows);
        starts.push_back(double(timer.nsecsElapsed()) / 1e6);
        timer.start();
        receiver.write(message("NC", point));
        waitForCount(conn, Ended, ++ended);
        ends.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    std::printf("call start, separator to row committed (%zu messages): "
                "median %.3f ms, p99 %.3f ms, max %.3f ms\n",
                starts.size(), percentile(starts, 0.5), percentile(starts, 0.99),
                percentile(starts, 1.0));
    std::printf("call end, separator to row updated (%zu messages): "
                "median %.3f ms, p99 %.3f ms, max %.3f ms\n",
                ends.size(), percentile(ends, 0.5), percentile(ends, 0.99), percentile(ends, 1.0));
}

// Messages written as fast as the pseudo-terminal takes them, until the last end is committed.
void throughput(Station &station, PseudoTerminal &receiver, int calls)
{
    QSqlDatabase &conn = station.conn();
    const qint64 rowsBefore = countOf(conn, Rows);
    const qint64 endedBefore = countOf(conn, Ended);
    QElapsedTimer timer;
    timer.start();
    QByteArray burst;
    for (int i = 0; i < calls; ++i)
        burst += message("NA", 1000 + i % 500) + message("NC", 1000 + i % 500);
    // A writer of its own: the line's buffer is smaller than the burst.
    std::thread writer([&] { receiver.write(burst); });
    while (countOf(conn, Ended) < endedBefore + calls)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    writer.join();
    const double seconds = double(timer.nsecsElapsed()) / 1e9;
    std::printf("throughput: %d messages in %.2f s = %.0f messages/s (%lld rows added)\n",
                calls * 2, seconds, calls * 2 / seconds, countOf(conn, Rows) - rowsBefore);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const int count = argc > 1 ? QByteArray(argv[1]).toInt() : 1000;
    PseudoTerminal receiver;
    Station station(receiver.slavePath());
    latency(station, receiver, count);
    // Rounds one after another, on a growing table: the rate must not sag.
    for (int round = 0; round < 5; ++round)
        throughput(station, receiver, count * 4);
    return 0;
}

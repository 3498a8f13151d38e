// How fast a call gets from the receiver line into the database and onto the screen:
// the time from a message's separator written to a pseudo-terminal to its row committed and
// the queue's Changed raised, and the sustained rate the engine takes.
#include "base/clock.h"
#include "base/runtimesettings.h"
#include "benchstation.h"
#include "intake/clsqueueitems.h"
#include "intake/receiverport.h"
#include "intake/soundplayer.h"
#include "pseudoterminal.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>
#include <cstdio>
#include <thread>
#include <vector>

namespace {

using Bench::Station;

using Bench::message;
using Bench::percentile;

// Latency of single messages sent one at a time: calls start and end in turn.
void latency(Station &station, PseudoTerminal &receiver, int count)
{
    std::vector<double> starts, ends;
    QEventLoop loop;
    QObject::connect(&station.engine, &CallStation::callsChanged, &loop, &QEventLoop::quit);
    QElapsedTimer timer;
    for (int i = 0; i < count; ++i) {
        const int point = i % 40;
        for (const char *code : {"NN", "NC"}) {
            timer.start();
            receiver.write(message(code, point));
            loop.exec();
            (code[1] == 'N' ? starts : ends).push_back(double(timer.nsecsElapsed()) / 1e6);
        }
    }
    std::printf("call start, separator to row committed and Changed (%zu messages): "
                "median %.3f ms, p99 %.3f ms, max %.3f ms\n",
                starts.size(), percentile(starts, 0.5), percentile(starts, 0.99),
                percentile(starts, 1.0));
    std::printf("call end, separator to row updated and Changed (%zu messages): "
                "median %.3f ms, p99 %.3f ms, max %.3f ms\n",
                ends.size(), percentile(ends, 0.5), percentile(ends, 0.99), percentile(ends, 1.0));
}

// Messages written as fast as the pseudo-terminal takes them.
void throughput(Station &station, PseudoTerminal &receiver, int calls)
{
    qint64 rowsBefore = 0;
    {
        QSqlQuery q(station.conn());
        q.exec(QStringLiteral("SELECT count(*) FROM CallTransactions"));
        q.next();
        rowsBefore = q.value(0).toLongLong();
    }
    int changes = 0;
    const int expected = calls * 3; // one for each start, two for each end
    QEventLoop loop;
    auto counter = QObject::connect(&station.engine, &CallStation::callsChanged, [&] {
        if (++changes == expected)
            loop.quit();
    });
    QElapsedTimer timer;
    timer.start();
    QByteArray burst;
    for (int i = 0; i < calls; ++i)
        burst += message("NA", 1000 + i % 500) + message("NC", 1000 + i % 500);
    // A writer of its own: the line's buffer is smaller than the burst.
    std::thread writer([&] { receiver.write(burst); });
    loop.exec();
    writer.join();
    const double seconds = double(timer.nsecsElapsed()) / 1e9;
    QObject::disconnect(counter);
    QSqlQuery q(station.conn());
    q.exec(QStringLiteral("SELECT count(*) FROM CallTransactions"));
    q.next();
    std::printf("throughput: %d messages in %.2f s = %.0f messages/s (%lld rows added)\n",
                calls * 2, seconds, calls * 2 / seconds, q.value(0).toLongLong() - rowsBefore);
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

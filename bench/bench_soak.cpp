// Soak of the receiver intake: start/cancel pairs written to a pseudo-terminal as fast as it
// takes them, cut at random places, paused inside messages, with junk between messages and
// now and then a message cut off and abandoned. Afterwards the database must hold every whole
// message exactly once, in order, no abandoned one, and no number that was never sent.
#include "base/clock.h"
#include "base/runtimesettings.h"
#include "benchdatabase.h"
#include "benchstation.h"
#include "benchsupport.h"
#include "engineprobe.h"
#include "intake/clsqueueitems.h"
#include "intake/receiverport.h"
#include "pseudoterminal.h"
#include "station/stationengine.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QRandomGenerator>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTimer>

#include <mutex>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

namespace {

using Bench::message;

// Whole messages use numbers below this; abandoned ones use numbers from it on, so one of
// them in the database is an abandoned message recorded.
constexpr int AbandonedNumbers = 9000;
// Junk holds no digit and no second letter of a code, so junk alone never makes a message.
constexpr char JunkBytes[] = "xyzXYZ#*-_ .\r\nN";

struct Piece
{
    QByteArray bytes;
    int pauseMs = 0; // before the next piece
};

struct Traffic
{
    std::vector<Piece> pieces;
    QStringList starts;   // "number code" of every whole start, in order
    QStringList messages; // every whole message, in order
    qint64 bytes = 0;
    qint64 junkBytes = 0;
    int abandoned = 0;
    int pauses = 0;
};

Traffic makeTraffic(int pairs, quint32 seed)
{
    QRandomGenerator random(seed);
    Traffic traffic;
    QByteArray pending;
    const auto cut = [&](int pauseMs) {
        traffic.pieces.push_back({pending, pauseMs});
        traffic.bytes += pending.size();
        pending.clear();
    };
    const auto send = [&](const QByteArray &bytes) {
        traffic.messages.append(QString::fromLatin1(bytes.left(6)));
        // One message in 500 pauses at a random place inside it, for up to 100 ms.
        if (random.bounded(500) == 0) {
            const int at = 1 + int(random.bounded(bytes.size() - 1));
            pending += bytes.left(at);
            cut(int(random.bounded(101)));
            ++traffic.pauses;
            pending += bytes.mid(at);
        } else {
            pending += bytes;
        }
        if (pending.size() > 256)
            cut(0);
    };
    const auto junk = [&] {
        // About one byte in ten is junk.
        if (random.bounded(10) >= 3)
            return;
        const int length = 1 + int(random.bounded(4));
        for (int i = 0; i < length; ++i)
            pending += JunkBytes[random.bounded(int(sizeof JunkBytes) - 1)];
        traffic.junkBytes += length;
    };
    for (int i = 0; i < pairs; ++i) {
        const int number = int(random.bounded(AbandonedNumbers));
        const char *code = random.bounded(2) ? "NN" : "NA";
        for (const QByteArray &bytes : {message(code, number), message("NC", number)}) {
            junk();
            send(bytes);
            // One message in a hundred is followed by one cut off and abandoned.
            if (random.bounded(100) == 0) {
                const QByteArray lost = message(random.bounded(2) ? "NA" : "NC",
                                                AbandonedNumbers + int(random.bounded(1000)));
                junk();
                pending += lost.left(1 + int(random.bounded(5)));
                ++traffic.abandoned;
            }
        }
        traffic.starts.append(
            QStringLiteral("%1 %2").arg(number, 4, 10, QLatin1Char('0')).arg(QLatin1String(code)));
    }
    cut(0);
    return traffic;
}

// Writes the pieces in random chunks, so reads end anywhere.
void writeTraffic(PseudoTerminal &receiver, const Traffic &traffic, std::atomic<bool> &done)
{
    QRandomGenerator random(7);
    for (const Piece &piece : traffic.pieces) {
        for (qsizetype at = 0; at < piece.bytes.size();) {
            const qsizetype length =
                qMin<qsizetype>(1 + random.bounded(64), piece.bytes.size() - at);
            receiver.write(piece.bytes.mid(at, length));
            at += length;
            if (random.bounded(8) == 0)
                std::this_thread::yield();
        }
        if (piece.pauseMs > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(piece.pauseMs));
    }
    done = true;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const int pairs = argc > 1 ? QByteArray(argv[1]).toInt() : 100000;
    PseudoTerminal receiver;
    Bench::Station station(receiver.slavePath());
    // What the port hands on, noted on the engine's thread; read once it has gone quiet.
    std::mutex handedOnLock;
    QStringList handedOn;
    EngineProbe::onEngine(station.engine, [&](StationEngine &engine) {
        QObject::connect(&EngineProbe::port(engine), &ReceiverPort::messagesArrived, &engine,
                         [&](const QString &text) {
                             const std::lock_guard lock(handedOnLock);
                             for (qsizetype i = 0; i < text.size(); i += 7)
                                 handedOn.append(text.mid(i, 6));
                         });
    });
    int dropped = 0;
    QObject heard; // the engine's announcements, queued to this thread
    QObject::connect(&station.engine.engine(), &StationEngine::fragmentDropped, &heard,
                     [&dropped] { ++dropped; });

    const Traffic traffic = makeTraffic(pairs, 2026);
    std::atomic<bool> written = false;
    QElapsedTimer timer;
    timer.start();
    std::thread writer(writeTraffic, std::ref(receiver), std::cref(traffic), std::ref(written));

    // Done once everything is written and nothing has changed for a while.
    QElapsedTimer quiet;
    quiet.start();
    qint64 lastChange = 0;
    QObject::connect(&station.engine.engine(), &StationEngine::callsChanged, &heard,
                     [&] { lastChange = timer.elapsed(); });
    QEventLoop loop;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (written && timer.elapsed() - lastChange > 3000)
            loop.quit();
    });
    watch.start(200);
    loop.exec();
    writer.join();
    const double seconds = double(lastChange) / 1000.0;

    QStringList recorded;
    int open = 0;
    int foreign = 0;
    QSqlQuery query(station.conn());
    query.exec(QStringLiteral("SELECT CallPointCode, CallCode, CallEnd FROM CallTransactions "
                              "ORDER BY TransID"));
    while (query.next()) {
        const QString number = query.value(0).toString();
        recorded.append(number + QLatin1Char(' ') + query.value(1).toString());
        open += query.value(2).toString().startsWith(QLatin1String("1899")) ? 1 : 0;
        bool numeric = false;
        const int value = number.toInt(&numeric);
        foreign += (!numeric || number.size() != 4 || value >= AbandonedNumbers) ? 1 : 0;
    }
    int mismatches = 0;
    for (qsizetype i = 0; i < qMax(recorded.size(), traffic.starts.size()); ++i)
        mismatches += recorded.value(i) != traffic.starts.value(i) ? 1 : 0;

    const std::lock_guard lock(handedOnLock);
    for (qsizetype i = 0; i < traffic.messages.size(); ++i) {
        if (handedOn.value(i) == traffic.messages[i])
            continue;
        std::printf("first message not handed on in order: #%lld %s (got %s)\n", qlonglong(i),
                    qPrintable(traffic.messages[i]), qPrintable(handedOn.value(i)));
        break;
    }
    std::printf("sent: %d start/cancel pairs (%d messages), %lld bytes, %lld junk bytes "
                "(%.1f %%), %d messages cut off and abandoned, %d pauses inside messages\n",
                pairs, pairs * 2, qlonglong(traffic.bytes), qlonglong(traffic.junkBytes),
                100.0 * double(traffic.junkBytes) / double(traffic.bytes), traffic.abandoned,
                traffic.pauses);
    std::printf("taken in %.1f s (%.0f messages/s); %d fragments dropped\n", seconds,
                2.0 * pairs / seconds, dropped);
    std::printf("rows: %lld recorded for %lld whole starts; %d out of order, missing or extra; "
                "%d never ended; %d with a number never sent whole\n",
                qlonglong(recorded.size()), qlonglong(traffic.starts.size()), mismatches, open,
                foreign);
    const bool sound = mismatches == 0 && open == 0 && foreign == 0;
    std::printf("%s\n", sound ? "every whole message recorded once, nothing invented"
                              : "FAULT: calls lost or invented");
    return sound ? 0 : 1;
}

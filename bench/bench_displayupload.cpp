// How evenly a zone display table goes out, and how the station's receiver fares meanwhile:
// the gaps between characters arriving at the display's pseudo-terminal with the usual 20 ms
// pause, and the time from a call written to the receiver's pseudo-terminal to its message
// reaching the station while the table goes out.
#include "displays/displaywriter.h"
#include "displays/zonedisplayformat.h"
#include "intake/receiverport.h"
#include "pseudoterminal.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSocketNotifier>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace std::chrono_literals;

namespace {

struct Figures
{
    std::vector<double> values;

    void print(const char *what)
    {
        std::sort(values.begin(), values.end());
        // Picks the value at index share × size, capped at the last one: with 200 sorted values,
        // 0.5 reads index 100 and 0.99 reads index 198.
        const auto at = [this](double share) {
            return values[std::min(values.size() - 1, size_t(share * double(values.size())))];
        };
        std::printf("%-34s n=%-5zu min %7.2f  median %7.2f  p99 %7.2f  max %7.2f ms\n", what,
                    values.size(), values.front(), at(0.5), at(0.99), values.back());
    }
};

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // At least one record: a missing or non-numeric count gives 0 from atoi, which is raised to 1.
    const int records = argc > 1 ? std::max(1, atoi(argv[1])) : 40;
    const auto pause = 20ms;

    PseudoTerminal display;
    PseudoTerminal receiverLine;
    DisplayWriter writer;
    // A true result from open is taken as failure, as with TestAndOpenPort below.
    if (writer.open(display.slavePath()))
        qFatal("cannot open the display's pseudo-terminal");
    ReceiverPort receiver;
    SerialLine line;
    line.device = receiverLine.slavePath();
    line.parity = QSerialPort::NoParity;
    if (receiver.TestAndOpenPort(line))
        qFatal("cannot open the receiver's pseudo-terminal");

    QElapsedTimer clock;
    clock.start();
    Figures gaps;
    qint64 lastNs = -1;
    qint64 characters = 0;
    // Each wake-up reads everything pending, so several characters arriving together come back as
    // one read with count above 1.
    QSocketNotifier arrivals(display.masterFd(), QSocketNotifier::Read);
    QObject::connect(&arrivals, &QSocketNotifier::activated, [&] {
        const qint64 now = clock.nsecsElapsed();
        const qint64 count = display.readAvailable().size();
        // Only single characters count: the gap after the preamble holds the extra pause.
        if (lastNs >= 0 && count == 1 && characters != 15)
            gaps.values.push_back(double(now - lastNs) / 1e6);
        characters += count;
        lastNs = now;
    });

    Figures latencies;
    // Each tick overwrites the send time, so every arrival is measured from the most recent write.
    qint64 sentNs = 0;
    QTimer calls;
    // One call message every 137 ms for as long as the table is going out.
    calls.setInterval(137ms);
    QObject::connect(&calls, &QTimer::timeout, [&] {
        sentNs = clock.nsecsElapsed();
        receiverLine.write("NN0004\r");
    });
    QObject::connect(&receiver, &ReceiverPort::messagesArrived, [&] {
        latencies.values.push_back(double(clock.nsecsElapsed() - sentNs) / 1e6);
    });

    QList<QByteArray> table;
    for (int n = 1; n <= records; ++n)
        table.append(ZoneDisplay::record(QStringLiteral("Point %1").arg(n), 0));
    UploadOutcome outcome;
    // The upload's end stops the calls, so the receiver figures cover only the upload.
    QObject::connect(&writer, &DisplayWriter::finished, [&](const UploadOutcome &result) {
        outcome = result;
        calls.stop();
        // Let the last characters arrive.
        QTimer::singleShot(100ms, &app, &QCoreApplication::quit);
    });
    const qint64 startNs = clock.nsecsElapsed();
    // The first chunk is the table-start byte followed by the header; the records follow, with the
    // same pause after each character.
    writer.start(QByteArray(1, ZoneDisplay::TableStart) +
                     ZoneDisplay::header(QDate::currentDate(), 0),
                 table, pause, false);
    calls.start();
    app.exec();

    // The header's characters plus one full record per entry: with the default 40 records, 32 + 40
    // × RecordLength.
    const qint64 expected = 32 + qint64(records) * ZoneDisplay::RecordLength;
    std::printf("%d records, %lld of %lld characters, outcome %d, %.2f s (least possible "
                "%.2f s)\n",
                outcome.recordsSent, characters, expected, int(outcome.result),
                double(lastNs - startNs) / 1e9,
                double(expected * pause.count() + ZoneDisplay::PreamblePause.count()) / 1e3);
    gaps.print("gap between characters (20 ms)");
    latencies.print("receiver message during upload");
    // Exits with 1 when any character is missing or extra.
    return characters == expected ? 0 : 1;
}

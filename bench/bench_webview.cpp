// What the web view costs and how fast it is: 100 pages listening for updates; the time from
// a message's separator written to the receiver's pseudo-terminal until the last page has the
// update, and the station's own separator-to-committed-row time with and without the pages.
#include "base/clock.h"
#include "base/runtimesettings.h"
#include "benchstation.h"
#include "intake/clsqueueitems.h"
#include "intake/receiverport.h"
#include "pseudoterminal.h"
#include "store/database.h"
#include "webview/livecallsview.h"
#include "webview/webviewserver.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QSqlQuery>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

using SteadyClock = std::chrono::steady_clock;

using Bench::percentile;
using Bench::Station;

// Pages listening on their own thread, as browsers on other machines would.
class Viewers : public QObject
{
    Q_OBJECT

public:
    std::atomic<int> round{0};
    std::atomic<int> arrived{0};
    std::atomic<int> listening{0};
    SteadyClock::time_point firstArrival;
    SteadyClock::time_point lastArrival;

    void open(quint16 port, int count)
    {
        for (int i = 0; i < count; ++i) {
            auto *socket = new QTcpSocket(this);
            auto state = std::make_shared<Page>();
            connect(socket, &QTcpSocket::connected, socket,
                    [socket] { socket->write("GET /events HTTP/1.1\r\nHost: bench\r\n\r\n"); });
            connect(socket, &QTcpSocket::readyRead, socket,
                    [this, socket, state, count] { read(*socket, *state, count); });
            socket->connectToHost(QHostAddress::LocalHost, port);
        }
    }

Q_SIGNALS:
    void allArrived();

private:
    struct Page
    {
        QByteArray buffer;
        int lastRound = 0;
        bool joined = false;
    };

    void read(QTcpSocket &socket, Page &page, int count)
    {
        page.buffer += socket.readAll();
        for (qsizetype end; (end = page.buffer.indexOf("\n\n")) >= 0;) {
            const bool state = page.buffer.left(end).contains("event: state");
            page.buffer.remove(0, end + 2);
            if (!state)
                continue;
            if (!page.joined) {
                page.joined = true;
                ++listening;
                continue;
            }
            const int current = round.load();
            if (page.lastRound == current)
                continue;
            page.lastRound = current;
            const int place = ++arrived;
            if (place == 1)
                firstArrival = SteadyClock::now();
            if (place == count) {
                lastArrival = SteadyClock::now();
                Q_EMIT allArrived();
            }
        }
    }
};

double ms(SteadyClock::duration d)
{
    return std::chrono::duration<double, std::milli>(d).count();
}

void report(const char *what, const std::vector<double> &values)
{
    std::printf("%-57s median %.3f ms, p99 %.3f ms, max %.3f ms (%zu messages)\n", what,
                percentile(values, 0.5), percentile(values, 0.99), percentile(values, 1.0),
                values.size());
}

// Calls start and end in turn; each message is timed alone.
struct Timings
{
    std::vector<double> committed;
    std::vector<double> firstPage;
    std::vector<double> lastPage;
};

void run(Station &station, PseudoTerminal &receiver, Viewers *viewers, int messages,
         Timings &timings)
{
    QEventLoop loop;
    SteadyClock::time_point sent, changed;
    bool haveChanged = false;
    bool haveDelivery = viewers == nullptr;
    const auto maybeQuit = [&] {
        if (haveChanged && haveDelivery)
            loop.quit();
    };
    const auto onChanged =
        QObject::connect(&station.engine, &CallStation::callsChanged, &loop, [&] {
            if (!haveChanged) {
                changed = SteadyClock::now();
                haveChanged = true;
            }
            maybeQuit();
        });
    QMetaObject::Connection onDelivered;
    if (viewers)
        onDelivered = QObject::connect(viewers, &Viewers::allArrived, &loop, [&] {
            haveDelivery = true;
            maybeQuit();
        });
    for (int i = 0; i < messages; ++i) {
        const int point = (i / 2) % 1000;
        const QByteArray message = Bench::message(i % 2 ? "NC" : "NN", point);
        haveChanged = false;
        haveDelivery = viewers == nullptr;
        if (viewers) {
            viewers->arrived = 0;
            ++viewers->round;
        }
        sent = SteadyClock::now();
        receiver.write(message);
        loop.exec();
        timings.committed.push_back(ms(changed - sent));
        if (viewers) {
            timings.firstPage.push_back(ms(viewers->firstArrival - sent));
            timings.lastPage.push_back(ms(viewers->lastArrival - sent));
        }
    }
    QObject::disconnect(onChanged);
    QObject::disconnect(onDelivered);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const int messages = argc > 1 ? QByteArray(argv[1]).toInt() : 1000;
    constexpr int ViewerCount = 100;
    PseudoTerminal receiver;
    Station station(receiver.slavePath());
    Timings warmUp, alone;
    run(station, receiver, nullptr, messages / 5, warmUp);
    run(station, receiver, nullptr, messages, alone);

    LiveCallsView view(station.engine.calls(), station.clock);
    WebViewServer server(view);
    WebViewSettings settings;
    settings.enabled = true;
    settings.port = 0;
    if (const auto problem = server.start(settings))
        qFatal("%s", qPrintable(*problem));

    QThread thread;
    Viewers viewers;
    viewers.moveToThread(&thread);
    thread.start();
    QMetaObject::invokeMethod(&viewers, [&] { viewers.open(server.port(), ViewerCount); });
    while (viewers.listening < ViewerCount)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    std::printf("%d pages listening\n", server.viewerCount());

    Timings watched;
    run(station, receiver, &viewers, messages, watched);

    // The station alone once more, after the pages: the order of the runs is not the cause.
    server.stop();
    Timings after;
    run(station, receiver, nullptr, messages, after);

    report("station, separator to row committed, no web view:", alone.committed);
    report("station, separator to row committed, 100 pages:", watched.committed);
    report("station, separator to row committed, web view stopped:", after.committed);
    report("separator to update received by the first of 100 pages:", watched.firstPage);
    report("separator to update received by the last of 100 pages:", watched.lastPage);

    thread.quit();
    thread.wait();
    return 0;
}

#include "bench_webview.moc"

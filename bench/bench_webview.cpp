// What the web view costs and how fast it is: 100 pages listening for updates; the time from
// a message's separator written to the receiver's pseudo-terminal until the last page has the
// update, and the time until the station's lists have it, with and without the pages.
// Then the line's full rate with 500 calls open and the 100 pages: the station's share of a
// processor, each new call's commit as another connection sees it, and the updates each page
// received.
#include "base/clock.h"
#include "base/runtimesettings.h"
#include "benchstation.h"
#include "engineprobe.h"
#include "intake/clsqueueitems.h"
#include "intake/receiverport.h"
#include "pseudoterminal.h"
#include "station/stationengine.h"
#include "store/database.h"
#include "webview/livecallsview.h"
#include "webview/webviewserver.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QSqlQuery>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <memory>
#include <thread>
#include <vector>

#include <unistd.h>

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
    std::atomic<pid_t> threadId{0};
    SteadyClock::time_point firstArrival;
    SteadyClock::time_point lastArrival;

    // The updates each page has had since the last call; on the pages' thread.
    std::vector<std::pair<int, int>> takeUpdates()
    {
        std::vector<std::pair<int, int>> counts;
        for (const auto &page : m_pages) {
            counts.emplace_back(page->updates, page->fullStates);
            page->updates = page->fullStates = 0;
        }
        return counts;
    }

    void open(quint16 port, int count)
    {
        threadId = gettid();
        for (int i = 0; i < count; ++i) {
            auto *socket = new QTcpSocket(this);
            auto state = std::make_shared<Page>();
            m_pages.push_back(state);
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
        int updates = 0;    // after the first state
        int fullStates = 0; // sent again in place of changes the page fell behind on
    };

    void read(QTcpSocket &socket, Page &page, int count)
    {
        page.buffer += socket.readAll();
        for (qsizetype end; (end = page.buffer.indexOf("\n\n")) >= 0;) {
            const QByteArray event = page.buffer.left(end);
            page.buffer.remove(0, end + 2);
            const bool state = event.contains("event: state");
            if (!state && !event.contains("event: changes"))
                continue;
            if (!page.joined) {
                page.joined = true;
                ++listening;
                continue;
            }
            ++page.updates;
            page.fullStates += state ? 1 : 0;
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

    std::vector<std::shared_ptr<Page>> m_pages;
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
    std::vector<double> listed; // the lists hear of a message before its read is committed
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
        QObject::connect(&station.engine.engine(), &StationEngine::callsChanged, &loop, [&] {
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
        timings.listed.push_back(ms(changed - sent));
        if (viewers) {
            timings.firstPage.push_back(ms(viewers->firstArrival - sent));
            timings.lastPage.push_back(ms(viewers->lastArrival - sent));
        }
    }
    QObject::disconnect(onChanged);
    QObject::disconnect(onDelivered);
}

// Processor time in seconds of every thread of this process but those named.
double processorSeconds(const std::vector<pid_t> &except)
{
    double ticks = 0;
    const QDir tasks(QStringLiteral("/proc/self/task"));
    for (const QString &task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        if (std::find(except.begin(), except.end(), pid_t(task.toInt())) != except.end())
            continue;
        QFile stat(tasks.filePath(task) + QStringLiteral("/stat"));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray line = stat.readAll();
        // The fields after the command's name: state is the first, utime the 12th.
        const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
        ticks += fields.value(11).toDouble() + fields.value(12).toDouble();
    }
    return ticks / double(sysconf(_SC_CLK_TCK));
}

// Watches the database through a connection of its own, as another program would, and notes
// when each new call's row is there.
class CommitWatch
{
public:
    // Returns once it knows the last row there is: the next row is the first it watches for.
    CommitWatch(const QString &path, int calls)
        : m_committed(size_t(calls)), m_thread([this, path, calls] { run(path, calls); })
    {
        while (m_threadId == 0)
            std::this_thread::yield();
    }
    ~CommitWatch()
    {
        if (m_thread.joinable())
            m_thread.join();
    }

    pid_t threadId() const { return m_threadId; }

    // Waits for the last row; the moment each row was seen.
    const std::vector<SteadyClock::time_point> &committed()
    {
        if (m_thread.joinable())
            m_thread.join();
        return m_committed;
    }

private:
    void run(const QString &path, int calls)
    {
        const QString name = QStringLiteral("commit-watch");
        {
            QSqlDatabase conn = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
            conn.setDatabaseName(path);
            conn.open();
            QSqlQuery query(conn);
            const auto lastId = [&query] {
                query.exec(QStringLiteral("SELECT max(TransID) FROM CallTransactions"));
                const qint64 last = query.next() ? query.value(0).toLongLong() : 0;
                query.finish();
                return last;
            };
            const qint64 firstId = lastId() + 1;
            m_threadId = gettid();
            for (int seen = 0; seen < calls;) {
                const qint64 last = lastId();
                const auto now = SteadyClock::now();
                for (; seen < calls && firstId + seen <= last; ++seen)
                    m_committed[size_t(seen)] = now;
                std::this_thread::sleep_for(std::chrono::microseconds(200));
            }
        }
        QSqlDatabase::removeDatabase(name);
    }

    std::vector<SteadyClock::time_point> m_committed;
    std::atomic<pid_t> m_threadId{0};
    std::thread m_thread;
};

void lineRate(Station &station, PseudoTerminal &receiver, Viewers &viewers, int seconds)
{
    constexpr int OpenCalls = 500;
    constexpr int PerSecond = 62; // 4800 baud, 7 characters a message, 11 bits a character
    QByteArray open;
    for (int point = 0; point < OpenCalls; ++point)
        open += Bench::message("NN", point);
    receiver.write(open);
    while (station.engine.state().count(clsQueueItems::NormalQueue) < OpenCalls)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    // The lists hear of a burst before its one commit: the engine is done with it after this.
    EngineProbe::onEngine(station.engine, [](StationEngine &) {});
    QMetaObject::invokeMethod(
        &viewers, [&viewers] { viewers.takeUpdates(); }, Qt::BlockingQueuedConnection);

    // Each new call is cancelled by the next message: 500 stay open throughout.
    const int messages = seconds * PerSecond;
    const int calls = (messages + 1) / 2;
    CommitWatch watch(Database::connectionFilePath(station.conn()), calls);
    std::vector<SteadyClock::time_point> sent(static_cast<size_t>(calls));
    // The benchmark's own threads are not the station's.
    const std::vector<pid_t> notStation = {viewers.threadId.load(), watch.threadId()};
    const double processorBefore = processorSeconds(notStation);
    const auto start = SteadyClock::now();
    QEventLoop loop;
    int written = 0;
    QTimer pace;
    pace.setTimerType(Qt::PreciseTimer);
    QObject::connect(&pace, &QTimer::timeout, &loop, [&] {
        // Due by now, by the line's own pace.
        const int due =
            int(std::chrono::duration<double>(SteadyClock::now() - start).count() * PerSecond);
        for (; written < std::min(due, messages); ++written) {
            const int point = OpenCalls + written / 2 % 500;
            if (written % 2 == 0)
                sent[size_t(written / 2)] = SteadyClock::now();
            receiver.write(Bench::message(written % 2 ? "NC" : "NN", point));
        }
        if (written == messages)
            loop.quit();
    });
    pace.start(5);
    loop.exec();
    const std::vector<SteadyClock::time_point> &committed = watch.committed();
    // The pages' last updates are on their way for a moment yet.
    QTimer::singleShot(1000, &loop, &QEventLoop::quit);
    loop.exec();
    const double wall = std::chrono::duration<double>(SteadyClock::now() - start).count();
    const double processor = processorSeconds(notStation) - processorBefore;

    std::vector<double> commits;
    for (size_t i = 0; i < committed.size(); ++i)
        commits.push_back(ms(committed[i] - sent[i]));
    std::vector<std::pair<int, int>> updates;
    QMetaObject::invokeMethod(
        &viewers, [&] { updates = viewers.takeUpdates(); }, Qt::BlockingQueuedConnection);
    std::vector<double> perPage;
    int fullStates = 0;
    for (const auto &[count, full] : updates) {
        perPage.push_back(count);
        fullStates += full;
    }
    // The calls held open leave, so the runs after this one start as the first did.
    QByteArray cancel;
    for (int point = 0; point < OpenCalls; ++point)
        cancel += Bench::message("NC", point);
    receiver.write(cancel);
    while (station.engine.state().count(clsQueueItems::NormalQueue) > 0)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);

    std::printf("line rate, %d messages/s for %d s, %d calls open, %zu pages:\n", PerSecond,
                seconds, OpenCalls, updates.size());
    std::printf("  station's processor share: %.1f %% of one core (benchmark's pages excluded)\n",
                100.0 * processor / wall);
    report("  new call, separator to row committed:", commits);
    std::printf("  updates a page received for %d messages: median %.0f, min %.0f, max %.0f; "
                "full states sent to pages that fell behind: %d\n",
                messages, percentile(perPage, 0.5), percentile(perPage, 0.0),
                percentile(perPage, 1.0), fullStates);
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

    LiveCallsView view(station.engine.state(), station.clock);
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

    lineRate(station, receiver, viewers, 10);

    // The station alone once more, after the pages: the order of the runs is not the cause.
    server.stop();
    Timings after;
    run(station, receiver, nullptr, messages, after);

    report("station, separator to the lists changed, no web view:", alone.listed);
    report("station, separator to the lists changed, 100 pages:", watched.listed);
    report("station, separator to the lists changed, web view stopped:", after.listed);
    report("separator to update received by the first of 100 pages:", watched.firstPage);
    report("separator to update received by the last of 100 pages:", watched.lastPage);

    thread.quit();
    thread.wait();
    return 0;
}

#include "bench_webview.moc"

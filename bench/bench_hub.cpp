// The site's hub, quiet and under a site's load: first one station with a call every second,
// then stations at the receiver line's full rate (62 messages a second each), forwarding to a
// private PostgreSQL server that syncs its writes to disk, the hub run as the program, and 100
// pages open on it. Each call is timed from its separator written to the station's line to the
// update that shows it arriving at the 100th page.
//   bench_hub [stations [seconds]]
#include "base/zonefile.h"
#include "benchsite.h"
#include "hub/hubsettings.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSettings>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

#include <atomic>
#include <cstdio>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace {

using namespace Bench;

constexpr int Pages = 100;
// With no new call on the page for this long, and all of them on the central server, the
// calls still missing are taken to never come.
constexpr qint64 SettleMilliseconds = 30000;

// The hub as a site runs it, reading as a reader's role.
class Hub
{
public:
    explicit Hub(PostgresServer &server)
    {
        if (!server.addReaderRole(QStringLiteral("hub")))
            qFatal("cannot add the hub's role");
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost);
        port = probe.serverPort();
        QSettings settings(m_folder.filePath(QStringLiteral("config/Corvalo/Corvalo.conf")),
                           QSettings::IniFormat);
        settings.setValue(HubKey::Connection, server.connection(QStringLiteral("hub")));
        settings.setValue(QStringLiteral("Hub/Port"), port);
        settings.sync(); // before the hub reads it
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_folder.filePath(QStringLiteral("config")));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_folder.path());
        m_process.setProcessEnvironment(env);
        m_process.setProcessChannelMode(QProcess::ForwardedChannels);
        m_process.start(QStringLiteral(CORVALO_EXECUTABLE), {QStringLiteral("--hub")});
        if (!m_process.waitForStarted())
            qFatal("the hub did not start");
    }
    ~Hub()
    {
        m_process.terminate();
        m_process.waitForFinished();
    }

    quint16 port = 0;

private:
    QTemporaryDir m_folder;
    QProcess m_process;
};

// The open pages, on a thread of their own: each takes the hub's updates; the last to open
// reads them, noting when each call first appears.
class OpenPages : public QObject
{
public:
    explicit OpenPages(quint16 port) : m_port(port) {}

    void open()
    {
        for (int i = 0; i < Pages; ++i) {
            auto socket = std::make_unique<QTcpSocket>();
            QTcpSocket *raw = socket.get();
            const bool reads = i == Pages - 1;
            QObject::connect(raw, &QTcpSocket::readyRead, raw, [this, raw, reads] {
                const QByteArray bytes = raw->readAll();
                if (reads)
                    take(bytes);
            });
            raw->connectToHost(QHostAddress::LocalHost, m_port);
            raw->write("GET /events HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
            m_sockets.push_back(std::move(socket));
        }
    }

    void close() { m_sockets.clear(); }

    bool opened() const { return m_events.load() > 0; }
    // How often the hub found the page behind and sent it the whole state instead of what it
    // missed: calls that came and went meanwhile never reach it.
    int timesBehind() const { return std::max(0, m_states.load() - 1); }

    size_t seenCount()
    {
        const std::lock_guard lock(m_mutex);
        return m_seen.size();
    }

    // When each call ("station/TransID") first reached the last page.
    std::map<QString, qint64> seen()
    {
        const std::lock_guard lock(m_mutex);
        return m_seen;
    }

private:
    void take(const QByteArray &bytes)
    {
        const qint64 now = nowMicroseconds();
        m_buffer += bytes;
        qsizetype end = 0;
        while ((end = m_buffer.indexOf("\n\n")) >= 0) {
            const QByteArray event = m_buffer.left(end);
            m_buffer.remove(0, end + 2);
            const qsizetype data = event.indexOf("data: ");
            if (data < 0)
                continue;
            ++m_events;
            if (event.startsWith("event: state"))
                ++m_states;
            const QJsonObject json = QJsonDocument::fromJson(event.mid(data + 6)).object();
            const std::lock_guard lock(m_mutex);
            for (const auto *queue : {u"assist", u"normal"}) {
                const QJsonValue list = json[QStringView(queue)];
                const QJsonArray calls = list.isArray()           ? list.toArray()
                                         : list[u"all"].isArray() ? list[u"all"].toArray()
                                                                  : list[u"calls"].toArray();
                for (const QJsonValue &call : calls)
                    m_seen.try_emplace(call[u"id"].toString(), now);
            }
        }
    }

    quint16 m_port;
    std::vector<std::unique_ptr<QTcpSocket>> m_sockets;
    QByteArray m_buffer;
    std::atomic<int> m_events{0};
    std::atomic<int> m_states{0}; // the whole state: when it opened, and after it fell behind
    std::mutex m_mutex;
    std::map<QString, qint64> m_seen;
};

void run(int count, int seconds, int rate)
{
    PostgresServer server(true);
    if (!server.start() || !server.setUpSite())
        qFatal("the central server did not start");
    ForwardingStations stations = lagStations(server, count);

    Hub hub(server);
    QThread pageThread;
    OpenPages pages(hub.port);
    pages.moveToThread(&pageThread);
    pageThread.start();
    // The hub listens once it has started; the pages open once it does.
    if (!waitFor(
            [&] {
                QTcpSocket probe;
                probe.connectToHost(QHostAddress::LocalHost, hub.port);
                return probe.waitForConnected(200);
            },
            60000))
        qFatal("the hub did not listen");
    QMetaObject::invokeMethod(
        &pages, [&pages] { pages.open(); }, Qt::BlockingQueuedConnection);
    if (!waitFor([&] { return pages.opened(); }, 60000))
        qFatal("the pages did not open");

    LineRateWriter writer(stations, seconds, rate);
    const size_t calls = size_t(writer.calls());
    const bool all = waitFor([&] { return writer.written() && pages.seenCount() >= calls; },
                             (seconds + 120) * 1000);
    writer.finish();
    // Calls still missing may only be late, or may never come: once the central server holds
    // every call and the page has heard of no new one for a while, they never will.
    std::optional<qint64> centralCalls;
    if (!all) {
        waitFor(
            [&] {
                centralCalls = server.rows(QStringLiteral("SELECT count(*) FROM corvalo.calls"))
                                   .value(0)
                                   .value(0)
                                   .toLongLong();
                return size_t(*centralCalls) >= calls;
            },
            120000);
        size_t seenBefore = pages.seenCount();
        QElapsedTimer quiet;
        quiet.start();
        waitFor(
            [&] {
                const size_t seen = pages.seenCount();
                if (seen != seenBefore) {
                    seenBefore = seen;
                    quiet.start();
                }
                return seen >= calls || quiet.elapsed() >= SettleMilliseconds;
            },
            600000);
    }

    std::vector<double> lags;
    const std::map<QString, qint64> seen = pages.seen();
    for (const auto &[id, at] : seen) {
        const int station = id.section(u'/', 0, 0).mid(4).toInt();
        const qint64 sent = writer.sentAt(size_t(station), id.section(u'/', 1).toLongLong() - 1);
        if (sent >= 0)
            lags.push_back(double(at - sent) / 1000.0);
    }
    QStringList missing;
    for (size_t station = 0; station < stations.size(); ++station) {
        for (qint64 call = 0; writer.sentAt(station, call) >= 0; ++call) {
            const QString id =
                QStringLiteral("Lag %1/%2").arg(station, 2, 10, QLatin1Char('0')).arg(call + 1);
            if (!seen.contains(id))
                missing.append(id);
        }
    }
    QMetaObject::invokeMethod(
        &pages, [&pages] { pages.close(); }, Qt::BlockingQueuedConnection);
    pageThread.quit();
    pageThread.wait();
    std::printf("%d stations at %d messages/s for %d s, %d pages: %zu of %zu calls on the 100th "
                "page\n",
                count, rate, seconds, Pages, lags.size(), calls);
    if (centralCalls) {
        std::printf("%lld calls never came (%s%s): the central server held %lld of %zu calls, and "
                    "the page heard of no new call for %lld s after the last came\n",
                    static_cast<long long>(missing.size()),
                    qPrintable(missing.mid(0, 5).join(QStringLiteral(", "))),
                    missing.size() > 5 ? ", ..." : "", static_cast<long long>(*centralCalls),
                    calls, static_cast<long long>(SettleMilliseconds / 1000));
        std::printf("the page fell behind the hub %d times, and was sent the whole state instead "
                    "of what it missed\n",
                    pages.timesBehind());
    }
    if (!lags.empty())
        std::printf("separator to the 100th page: median %.0f ms, p99 %.0f ms, max %.0f ms\n",
                    percentile(lags, 0.5), percentile(lags, 0.99), percentile(lags, 1.0));
}

} // namespace

int main(int argc, char *argv[])
{
    ZoneFile::readOnce(); // as the program does
    QCoreApplication app(argc, argv);
    const int stations = argc > 1 ? QByteArray(argv[1]).toInt() : 20;
    const int seconds = argc > 2 ? QByteArray(argv[2]).toInt() : 60;
    if (!PostgresServer::available())
        qFatal("PostgreSQL 15 and libqt6sql6-psql are needed");
    // A call every second, each one alone on its way.
    run(1, 30, 2);
    run(stations, seconds, LineRate);
    return 0;
}

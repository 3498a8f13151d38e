#pragma once

// A site for the central benchmarks: stations on lines of their own forwarding to a private
// PostgreSQL server, and their lines driven at the receiver's full rate.
#include "benchstation.h"
#include "central/centralforwarder.h"
#include "central/centralsettings.h"
#include "postgresserver.h"
#include "pseudoterminal.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

namespace Bench {

constexpr int LineRate = 62; // messages a second

// Wall-clock microseconds, comparable with the server's clock and another process's.
inline qint64 nowMicroseconds()
{
    using namespace std::chrono;
    return duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
}

// Lets the stations' announcements in until `done` holds; false after `milliseconds`.
inline bool waitFor(const std::function<bool()> &done, int milliseconds)
{
    const QDeadlineTimer deadline(milliseconds);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

// A station on its own line whose central link forwards under `name` as a role of that name.
struct ForwardingStation
{
    ForwardingStation(PostgresServer &server, const QString &name, bool forwarding = true)
    {
        const QString role = name.toLower().replace(QLatin1Char(' '), QLatin1Char('_'));
        if (!server.addStationRole(role))
            qFatal("cannot add the role %s", qPrintable(role));
        station = std::make_unique<Station>(receiver.slavePath(), [&](CallStation &engine) {
            engine.store().setText(CentralKey::Enabled,
                                   forwarding ? QStringLiteral("true") : QStringLiteral("false"));
            engine.store().setText(CentralKey::Connection, server.connection(role));
            engine.store().setText(CentralKey::Station, name);
            auto service = std::make_unique<CentralForwarder>(engine);
            forwarder = service.get();
            engine.addService(std::move(service));
        });
    }

    bool up() const { return forwarder->status().state == CentralLinkStatus::State::Up; }

    PseudoTerminal receiver;
    CentralForwarder *forwarder = nullptr;
    std::unique_ptr<Station> station;
};

using ForwardingStations = std::vector<std::unique_ptr<ForwardingStation>>;

// Stations "Lag 00", "Lag 01" and on, each forwarding once its link is up.
inline ForwardingStations lagStations(PostgresServer &server, int count)
{
    ForwardingStations stations;
    for (int i = 0; i < count; ++i)
        stations.push_back(std::make_unique<ForwardingStation>(
            server, QStringLiteral("Lag %1").arg(i, 2, 10, QLatin1Char('0'))));
    if (!waitFor(
            [&] {
                return std::all_of(stations.begin(), stations.end(),
                                   [](const auto &station) { return station->up(); });
            },
            60000))
        qFatal("the stations did not reach the central server");
    return stations;
}

// Every station's line at the full rate (or `rate` messages a second) for `seconds`, on a
// thread of its own: a call starts and ends in turn on each.
class LineRateWriter
{
public:
    LineRateWriter(ForwardingStations &stations, int seconds, int rate = LineRate)
        : m_rate(rate), m_messages(rate * seconds), m_sent(stations.size()),
          m_thread([this, &stations] { write(stations); })
    {
    }
    ~LineRateWriter() { finish(); }

    bool written() const { return m_written; }
    // Waits for the last message written.
    void finish()
    {
        if (m_thread.joinable())
            m_thread.join();
    }
    // The calls started, over every station.
    qint64 calls() const { return qint64(m_sent.size()) * ((m_messages + 1) / 2); }
    // When call `call` (TransID - 1) of station `station` had its separator written; -1 for
    // none. Only once finished.
    qint64 sentAt(size_t station, qint64 call) const
    {
        const auto &times = m_sent[station];
        return call >= 0 && call < qint64(times.size()) ? times[size_t(call)] : -1;
    }

private:
    void write(ForwardingStations &stations)
    {
        const auto interval = std::chrono::nanoseconds(1'000'000'000 / m_rate);
        auto next = std::chrono::steady_clock::now();
        for (int m = 0; m < m_messages; ++m) {
            const int point = (m / 2) % 500;
            for (size_t s = 0; s < stations.size(); ++s) {
                if (m % 2 == 0)
                    m_sent[s].push_back(nowMicroseconds());
                stations[s]->receiver.write(message(m % 2 == 0 ? "NN" : "NC", point));
            }
            next += interval;
            std::this_thread::sleep_until(next);
        }
        m_written = true;
    }

    const int m_rate;
    const int m_messages;
    std::vector<std::vector<qint64>> m_sent; // by station, by call
    std::atomic<bool> m_written{false};
    std::thread m_thread;
};

} // namespace Bench

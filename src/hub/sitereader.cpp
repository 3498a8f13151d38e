/*
 * Follows the central database on the reader's thread. start() opens a connection that belongs to
 * this object, and connectCentral() subscribes to call notifications and then reads every open
 * call and every station. Notifications lead to delta reads of the calls, batched by m_read, and
 * m_poll rereads the stations each second. Every failure goes through goDown(), which records the
 * blind span, closes the connection and arms m_retry to run connectCentral() again. Each change
 * leaves as a new immutable SiteSnapshot.
 */
#include "sitereader.h"

#include "central/centralconnection.h"
#include "central/centralschema.h"
#include "central/connectioncut.h"

#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>
#include <QTimeZone>

#include <algorithm>
#include <cmath>

namespace {

// readChanges() reads these columns by position, 0 to 7, so any reordering here must be matched
// there. Start and end come as plain text, so that stationTime() can attach the station's zone.
const QString CallColumns =
    QStringLiteral("SELECT c.station, c.trans_id, c.call_point_code, c.call_point, c.call_code, "
                   "to_char(c.call_start, 'YYYY-MM-DD HH24:MI:SS'), "
                   "to_char(c.call_end, 'YYYY-MM-DD HH24:MI:SS'), s.time_zone "
                   "FROM corvalo.calls c JOIN corvalo.stations s ON s.station = c.station ");

} // namespace

// The connection name comes from this object's address, so each reader gets its own named
// connection, which finish() removes.
SiteReader::SiteReader(const QString &connection, std::chrono::seconds finishedShownFor,
                       ConnectionCut &cut, QObject *parent)
    : QObject(parent), m_name(QStringLiteral("hub-%1").arg(quintptr(this), 0, 16)),
      m_connection(connection), m_cut(cut), m_finishedShownFor(finishedShownFor)
{
    m_read.setInterval(ReadDelay);
    m_read.setSingleShot(true);
    connect(&m_read, &QTimer::timeout, this, &SiteReader::readGathered);
    m_poll.setInterval(PollInterval);
    connect(&m_poll, &QTimer::timeout, this, &SiteReader::poll);
    m_retry.setInterval(RetryInterval);
    m_retry.setSingleShot(true);
    connect(&m_retry, &QTimer::timeout, this, &SiteReader::connectCentral);
}

SiteReader::~SiteReader() = default;

void SiteReader::start()
{
    m_conn = CentralConnection::add(m_name, m_connection);
    // Connected once here and not in connectCentral(), which each retry runs again, so a reconnect
    // adds no second connection.
    connect(m_conn.driver(), &QSqlDriver::notification, this, &SiteReader::notified);
    m_poll.start();
    connectCentral();
}

void SiteReader::finish()
{
    m_poll.stop();
    m_read.stop();
    m_retry.stop();
    m_cut.disarm();
    m_conn.close();
    // The handle is dropped first because removeDatabase() expects no QSqlDatabase to still refer
    // to the connection.
    m_conn = QSqlDatabase();
    QSqlDatabase::removeDatabase(m_name);
    // Quits the thread this runs on, which lets the feed's wait() return.
    thread()->quit();
}

void SiteReader::connectCentral()
{
    // Each early return has already gone through goDown(), whose m_retry calls this method again
    // after RetryInterval.
    if (!CentralConnection::open(m_conn)) {
        goDown(m_conn.lastError());
        return;
    }
    m_cut.arm(m_conn);
    QSqlError error;
    const auto version = CentralSchema::installedVersion(m_conn, &error);
    if (!version) {
        goDown(error);
        return;
    }
    if (const auto unfit = CentralSchema::unfitness(*version)) {
        goDown(*unfit);
        return;
    }
    // Subscribed before the whole is read: nothing written in between is missed.
    if (!m_conn.driver()->subscribeToNotification(QLatin1String(CentralSchema::CallsChannel))) {
        goDown(m_conn.driver()->lastError());
        return;
    }
    // Set before the first reads, because a failure inside them runs goDown(), which sets it back
    // to false.
    m_connected = true;
    // The lost state and the problem are cleared only when both reads succeed; otherwise goDown()
    // has already reported the failure.
    if (!readChanges(true) || !readStations())
        return;
    m_lostSince.reset();
    m_problem.clear();
    tell();
}

void SiteReader::notified()
{
    // The first notification reads at once and starts the 50 ms timer. Any notification while it
    // runs only sets the flag, and when the timer fires one more read covers them all. So a burst
    // of 300 notifications within 50 ms costs two reads.
    if (m_read.isActive()) {
        m_readPending = true;
        return;
    }
    readCalls();
    m_read.start();
}

void SiteReader::readGathered()
{
    if (!std::exchange(m_readPending, false))
        return;
    readCalls();
    m_read.start();
}

void SiteReader::readCalls()
{
    // Notifications that arrive while down are ignored; the whole read on reconnect covers them.
    if (m_connected && readChanges(false))
        tell();
}

// In one snapshot: the oldest transaction still running, then the rows written by it or any
// later one (or every open call, when `whole`). What commits after this read was written by a
// transaction no older than that, so the next read finds it.
bool SiteReader::readChanges(bool whole)
{
    if (!stillOpen())
        return false;
    QSqlQuery query(m_conn);
    // Each failure rolls back the open transaction before goDown() closes the connection.
    const auto fail = [this](const QSqlError &error) {
        m_conn.rollback();
        goDown(error);
        return false;
    };
    if (!m_conn.transaction())
        return fail(m_conn.lastError());
    // REPEATABLE READ makes the xmin fetched here and the rows read below come from one snapshot.
    if (!query.exec(QStringLiteral("SET TRANSACTION ISOLATION LEVEL REPEATABLE READ, READ ONLY")) ||
        !query.exec(QStringLiteral("SELECT pg_snapshot_xmin(pg_current_snapshot())::text")) ||
        !query.next())
        return fail(query.lastError());
    // Only copied into m_seenFrom after the commit, so a failed read is retried later from the
    // older point.
    const QString seenFrom = query.value(0).toString();
    query.setForwardOnly(true);
    if (!query.prepare(CallColumns + (whole
                                          ? QStringLiteral("WHERE c.call_end IS NULL")
                                          : QStringLiteral("WHERE c.changed >= CAST(? AS xid8)"))))
        return fail(query.lastError());
    if (!whole)
        query.addBindValue(m_seenFrom);
    if (!query.exec())
        return fail(query.lastError());
    // The whole read fetches open calls only, and the clearing waits until the query has run. So a
    // failed read keeps the old calls, and calls that ended while down are not shown after a
    // reconnect.
    if (whole)
        m_calls.clear();
    const QDateTime now = QDateTime::currentDateTime();
    while (query.next()) {
        const QString station = query.value(0).toString();
        const QString zone = query.value(7).toString();
        SiteCall call{station,
                      query.value(1).toLongLong(),
                      query.value(2).toString(),
                      query.value(3).toString(),
                      query.value(4).toString(),
                      stationTime(query.value(5).toString(), zone),
                      std::nullopt,
                      {}};
        if (!query.value(6).isNull())
            call.end = stationTime(query.value(6).toString(), zone);
        const CallKey key{station, call.transId};
        const auto known = m_calls.find(key);
        // With finishedShownFor of 30 s, a call whose end was first seen at 12:00:00 is kept until
        // a read, or dropFinished(), at or after 12:00:30. A call already ended when first read
        // gets endSeen = now.
        if (call.end) {
            // A call read again keeps the moment its end was first seen.
            call.endSeen =
                known != m_calls.end() && known->second.end ? known->second.endSeen : now;
            if (call.endSeen.addSecs(m_finishedShownFor.count()) <= now) {
                if (known != m_calls.end())
                    m_calls.erase(known);
                continue;
            }
        }
        m_calls.insert_or_assign(key, std::move(call));
    }
    query.finish();
    if (!m_conn.commit())
        return fail(m_conn.lastError());
    // The next delta read starts from this snapshot's xmin.
    m_seenFrom = seenFrom;
    return true;
}

bool SiteReader::readStations()
{
    if (!stillOpen())
        return false;
    QSqlQuery query(m_conn);
    query.setForwardOnly(true);
    // Columns 6 and 7 are epoch seconds on the server's clock, so silence is measured without the
    // hub's clock.
    if (!query.exec(QStringLiteral(
            "SELECT s.station, coalesce(h.receiver_state, ''), h.last_message, "
            "coalesce(h.version, ''), greatest(h.beat_at, s.last_seen), "
            "h.running_since, "
            "extract(epoch FROM greatest(h.beat_at, s.last_seen))::float8, "
            "extract(epoch FROM now())::float8 "
            "FROM corvalo.stations s LEFT JOIN corvalo.heartbeats h ON h.station = s.station "
            "ORDER BY s.station"))) {
        goDown(query.lastError());
        return false;
    }
    QList<SiteStation> stations;
    std::optional<double> now;
    std::optional<double> oldestHeard;
    while (query.next()) {
        now = query.value(7).toDouble();
        // The first row after an outage closes the blind span, from the last good read to the
        // server's now. std::exchange makes sure this happens only once.
        if (const auto blindFrom = std::exchange(m_blindFrom, std::nullopt))
            m_blind.push_back({*blindFrom, *now});
        const double heard = query.value(6).toDouble();
        oldestHeard = std::min(heard, oldestHeard.value_or(heard));
        SiteStation station{query.value(0).toString(),
                            query.value(1).toString(),
                            std::nullopt,
                            query.value(3).toString(),
                            std::nullopt,
                            query.value(4).toDateTime(),
                            unheardSeconds(heard, *now)};
        if (!query.value(2).isNull())
            station.lastMessage = query.value(2).toDateTime();
        if (!query.value(5).isNull())
            station.runningSince = query.value(5).toDateTime();
        stations.append(station);
    }
    m_stations = std::move(stations);
    // With no station rows, now stays empty, and a blind start has nothing to apply to.
    if (!now) {
        m_blindFrom.reset(); // no station to judge, then or later
        return true;
    }
    // Kept as the start of the next blind span, should the connection fail.
    m_readAt = now;
    // What ended before every station's last word can no longer count for any.
    std::erase_if(m_blind, [&](const Blind &blind) { return blind.to <= *oldestHeard; });
    return true;
}

qint64 SiteReader::unheardSeconds(double lastHeard, double now) const
{
    // Each blind span is cut to the interval from lastHeard to now. Example: last heard at 100,
    // now 160, blind 110 to 140 gives 60 − 30 = 30. Blind 90 to 120 only overlaps from 100 to 120,
    // which gives 40. Spans outside the interval take nothing off.
    double unheard = now - lastHeard;
    for (const Blind &blind : m_blind)
        unheard -= std::max(0.0, std::min(blind.to, now) - std::max(blind.from, lastHeard));
    return qint64(std::floor(std::max(0.0, unheard)));
}

void SiteReader::poll()
{
    // While down, m_retry drives the reconnection and polling waits.
    if (!m_connected)
        return;
    if (!readStations())
        return;
    // Finished calls leave when their time is up even if no notification comes.
    dropFinished();
    // Waiting calls pass their thresholds and stations fall silent as time goes by.
    tell();
}

void SiteReader::dropFinished()
{
    const QDateTime now = QDateTime::currentDateTime();
    std::erase_if(m_calls, [this, &now](const auto &entry) {
        const SiteCall &call = entry.second;
        return call.end && call.endSeen.addSecs(m_finishedShownFor.count()) <= now;
    });
}

// The driver closes a connection whose server went away while it waited for notifications, and
// its statements then fail without a word: that is said as the server out of reach.
bool SiteReader::stillOpen()
{
    if (m_conn.isOpen())
        return true;
    // A ConnectionError is built so that describe() reports this as the server being out of reach.
    goDown(QSqlError(QString(), QStringLiteral("no connection to the server"),
                     QSqlError::ConnectionError));
    return false;
}

void SiteReader::goDown(const QSqlError &error)
{
    goDown(CentralConnection::describe(error, CentralConnection::Party::Hub));
}

// Every failure path ends here. The first call of an outage moves m_readAt into m_blindFrom, which
// stays empty if no station read was done. Later calls keep the blind start and m_lostSince from
// that first call.
void SiteReader::goDown(const QString &reason)
{
    // The stations' beats from now until the next read are not seen here.
    if (!m_blindFrom)
        m_blindFrom = std::exchange(m_readAt, std::nullopt);
    m_connected = false;
    m_cut.disarm();
    m_conn.close();
    // A repeated failure restarts the single-shot retry rather than adding another.
    m_retry.start();
    if (!m_lostSince)
        m_lostSince = QDateTime::currentDateTime();
    m_problem = reason;
    tell();
}

void SiteReader::tell()
{
    // The calls and stations are copied into a new snapshot, so the other thread reads a fixed
    // copy while this one goes on changing its own.
    Q_EMIT changed(std::make_shared<const SiteSnapshot>(
        SiteSnapshot{m_calls, m_stations, m_connected, m_lostSince, m_problem}));
}

// A time as the station's wall clock gave it, in the station's own time zone.
QDateTime SiteReader::stationTime(const QString &text, const QString &zone)
{
    // Each zone name is built once and cached, even when invalid.
    auto known = m_zones.constFind(zone);
    if (known == m_zones.cend())
        known = m_zones.insert(zone, QTimeZone(zone.toUtf8()));
    QDateTime time = QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    // An unknown zone leaves the time as fromString gave it, in local time.
    if (known->isValid())
        time.setTimeZone(*known);
    return time;
}

#include "forwardworker.h"

#include "base/threadpriority.h"
#include "centralconnection.h"
#include "centralschema.h"
#include "connectioncut.h"
#include "store/database.h"
#include "store/storedtime.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QThread>
#include <QTimeZone>

#include <csignal>
#include <utility>

namespace {

// The audit entry of a station whose file is older than what it sent before.
const QString RestoredAction = QStringLiteral("Database older than the central copy");

} // namespace

ForwardWorker::ForwardWorker(const CentralSettings &settings, const QString &databasePath,
                             ConnectionCut &cut)
    : m_settings(settings), m_cut(cut), m_databasePath(databasePath),
      m_localName(QStringLiteral("central-local-%1").arg(quintptr(this), 0, 16)),
      m_centralName(QStringLiteral("central-%1").arg(quintptr(this), 0, 16))
{
    m_status.station = settings.stationName();
    m_status.maxBacklogAge = settings.maxBacklogAge;
    m_poll.setInterval(PollInterval);
    m_retry.setInterval(RetryInterval);
    m_retry.setSingleShot(true);
    connect(&m_poll, &QTimer::timeout, this, &ForwardWorker::pump);
    m_gather.setInterval(GatherInterval);
    m_gather.setSingleShot(true);
    connect(&m_gather, &QTimer::timeout, this, [this] {
        if (std::exchange(m_woken, false))
            wake();
    });
    connect(&m_retry, &QTimer::timeout, this, &ForwardWorker::connectCentral);
}

ForwardWorker::~ForwardWorker() = default;

void ForwardWorker::begin()
{
    // A backlog waits, a call not.
    ThreadPriority::yieldToCallPath();
    m_status.state = CentralLinkStatus::State::Connecting;
    m_local = QSqlDatabase::addDatabase(QLatin1String(Database::DriverName), m_localName);
    Database::OpenDatabaseConnection(m_local, m_databasePath);
    // Its marks may be lost in a power cut: what they mark is sent again, and the central
    // rows stay the same.
    QSqlQuery(m_local).exec(QStringLiteral("PRAGMA synchronous=NORMAL"));
    m_outbox = std::make_unique<LocalOutbox>(m_local);
    m_central = CentralConnection::add(m_centralName, m_settings.connection);
    m_store = std::make_unique<CentralStore>(m_central, m_status.station);
    // The station's changes go into the outbox from now on; should its database be busy, the
    // first attempt to connect makes it so. Polled from the start: a first attempt that fails
    // is retried, and forwarding follows.
    m_outbox->startForwarding();
    m_poll.start();
    QTimer::singleShot(0, this, &ForwardWorker::connectCentral);
}

void ForwardWorker::finish()
{
    if (m_outbox)
        markSent(true);
    // Wakes still queued find the link down.
    m_standing.reset();
    m_poll.stop();
    m_gather.stop();
    m_retry.stop();
    m_store.reset();
    m_outbox.reset();
    m_cut.disarm();
    m_central.close();
    m_local.close();
    m_central = QSqlDatabase();
    m_local = QSqlDatabase();
    QSqlDatabase::removeDatabase(m_centralName);
    QSqlDatabase::removeDatabase(m_localName);
    thread()->quit();
}

void ForwardWorker::connectCentral()
{
    if (m_stopping)
        return;
    if (!m_outbox->startForwarding()) {
        goDown({QStringLiteral("The station's outbox cannot be made (%1).")
                    .arg(m_outbox->lastError())});
        return;
    }
    if (!CentralConnection::driverAvailable()) {
        goDown({CentralConnection::driverMissingText(), false});
        return;
    }
    if (!CentralConnection::open(m_central)) {
        goDown(CentralConnection::problem(m_central.lastError()));
        return;
    }
    m_cut.arm(m_central);
    // The tables are the administrator's to make and upgrade: until they fit, the station
    // records on and its outbox fills, as while the server is away.
    QSqlError error;
    const auto version = CentralSchema::installedVersion(m_central, &error);
    if (!version) {
        goDown(CentralConnection::problem(error));
        return;
    }
    if (const auto unfit = CentralSchema::unfitness(*version)) {
        goDown({*unfit, false});
        return;
    }
    const auto standing = m_store->claim(QString::fromUtf8(QTimeZone::systemTimeZoneId()));
    if (!standing || !catchUp(*standing) || !writeBeat()) {
        goDown(m_store->problem());
        return;
    }
    m_status.state = CentralLinkStatus::State::Up;
    m_status.problem.clear();
    m_status.refused = false;
    publish(true);
    pump();
}

void ForwardWorker::beat(const StationBeat &beat)
{
    m_beat = beat;
    if (m_standing && !writeBeat())
        goDown(m_store->problem());
}

bool ForwardWorker::writeBeat()
{
    return !m_beat || m_store->beat(*m_beat);
}

bool ForwardWorker::catchUp(const CentralStore::Standing &standing)
{
    m_standing = standing;
    const auto local = m_outbox->sequences();
    if (!local)
        return false;
    if (standing.forwardedSeq > local->outbox || standing.lastCall > local->calls) {
        // The file was put back from a backup: the central server holds rows this file never
        // had. New rows are numbered after them, and everything here is sent again.
        if (!m_outbox->continueAfter(
                {standing.lastCall, standing.lastAudit, standing.forwardedSeq}, RestoredAction,
                StoredTime::toText(StoredTime::toSecond(QDateTime::currentDateTime()))) ||
            !m_store->setBackfill(local->calls, local->audit, 0))
            return false;
        m_sentSeq = 0;
        m_standing->backfillCallsTo = local->calls;
        m_standing->backfillAuditTo = local->audit;
        m_standing->backfilledCalls = m_standing->backfilledAudit = 0;
    } else if (!standing.backfillCallsTo) {
        // First contact, or a central database made anew: everything here goes.
        if (!m_store->setBackfill(local->calls, local->audit, 0))
            return false;
        m_sentSeq = 0;
        m_standing->backfillCallsTo = local->calls;
        m_standing->backfillAuditTo = local->audit;
    } else {
        // A mark lost between the central commit and the station's own is made now.
        m_sentSeq = standing.forwardedSeq;
        markSent(true);
    }
    std::vector<ForwardedPoint> directory;
    return m_outbox->readDirectory(directory) && m_store->replaceDirectory(directory);
}

void ForwardWorker::wake()
{
    if (m_gather.isActive()) {
        m_woken = true;
        return;
    }
    pump();
    m_gather.start();
}

void ForwardWorker::pump()
{
    if (!m_standing || m_stopping)
        return;
    bool more = false;
    if (!sendChanges(&more) || !sendOlder(&more))
        return;
    publish();
    if (more) {
        QTimer::singleShot(0, this, &ForwardWorker::pump);
        return;
    }
    markSent(true);
    if (m_outage) {
        m_outage = false;
        Q_EMIT back(m_sentDuringCatchUp.size());
        m_sentDuringCatchUp.clear();
    }
}

bool ForwardWorker::sendChanges(bool *more)
{
    ForwardBatch batch;
    if (!m_outbox->readChanges(m_sentSeq, BatchEntries, batch)) {
        goDown({QStringLiteral("The station's outbox cannot be read (%1).")
                    .arg(m_outbox->lastError())});
        return false;
    }
    if (batch.isEmpty())
        return true;
    if (!send(batch))
        return false;
    m_sentSeq = batch.lastSeq;
    markSent(false);
    *more = true;
    return true;
}

bool ForwardWorker::sendOlder(bool *more)
{
    CentralStore::Standing &standing = *m_standing;
    if (!standing.backfilling())
        return true;
    ForwardBatch batch;
    const bool read =
        standing.backfillCallsTo && standing.backfilledCalls < *standing.backfillCallsTo
            ? m_outbox->readOlderCalls(standing.backfilledCalls, *standing.backfillCallsTo,
                                       BatchEntries, batch)
            : m_outbox->readOlderAudit(standing.backfilledAudit, *standing.backfillAuditTo,
                                       BatchEntries, batch);
    if (!read) {
        goDown({QStringLiteral("The station's records cannot be read (%1).")
                    .arg(m_outbox->lastError())});
        return false;
    }
    if (!send(batch))
        return false;
    standing.backfilledCalls = batch.backfilledCalls.value_or(standing.backfilledCalls);
    standing.backfilledAudit = batch.backfilledAudit.value_or(standing.backfilledAudit);
    *more = true;
    return true;
}

bool ForwardWorker::send(const ForwardBatch &batch)
{
    if (!m_store->write(batch)) {
        goDown(m_store->problem());
        return false;
    }
    dieAfterCommitWhenTold();
    if (m_outage) {
        for (const ForwardedCall &call : batch.calls)
            m_sentDuringCatchUp.insert(call.transId);
    }
    return true;
}

// The station's own writes wait for these marks, which share its database's lock: while a
// backlog drains they are made once a second, and once all is sent. A mark lost in a crash only
// has its entries sent again. Its database's log is folded back here too, so that the
// station's own commits rarely have to.
void ForwardWorker::markSent(bool now)
{
    if (m_markedSeq == m_sentSeq ||
        (!now && m_sinceMarked.isValid() &&
         std::chrono::milliseconds(m_sinceMarked.elapsed()) < MarkInterval))
        return;
    m_sinceMarked.start();
    if (!m_outbox->markSent(m_sentSeq))
        return; // made with the next one
    m_markedSeq = m_sentSeq;
    m_outbox->foldLog();
}

void ForwardWorker::goDown(const CentralConnection::Problem &problem)
{
    m_standing.reset();
    m_cut.disarm();
    m_central.close();
    m_retry.start();
    m_status.problem = problem.text;
    m_status.refused = !problem.outage;
    if (m_status.state == CentralLinkStatus::State::Down) {
        publish(); // what waits keeps growing, and ageing, while the server is away
        return;
    }
    m_status.state = CentralLinkStatus::State::Down;
    publish(true);
    // Lost again before all that waited was sent: the same outage, told once.
    if (m_outage)
        return;
    m_outage = true;
    const auto waiting = m_outbox->waiting(m_sentSeq);
    Q_EMIT lost(problem, waiting ? waiting->calls : 0);
}

void ForwardWorker::publish(bool force)
{
    constexpr qint64 EverySecond = 1000;
    if (!force && m_sincePublished.isValid() && m_sincePublished.elapsed() < EverySecond)
        return;
    m_sincePublished.start();
    if (const auto waiting = m_outbox->waiting(m_sentSeq)) {
        m_status.backlog = waiting->entries;
        m_status.oldestUnsent.reset();
        if (waiting->oldestQueued)
            m_status.oldestUnsent = QDateTime::fromSecsSinceEpoch(*waiting->oldestQueued);
    }
    if (m_standing) {
        const CentralStore::Standing &standing = *m_standing;
        m_status.backlog += standing.backfillCallsTo.value_or(0) - standing.backfilledCalls +
                            standing.backfillAuditTo.value_or(0) - standing.backfilledAudit;
    }
    Q_EMIT statusChanged(m_status);
}

void ForwardWorker::dieAfterCommitWhenTold()
{
#ifdef CORVALO_TEST_FAULTS
    // The fault the tests make: the process killed between a central commit and its mark.
    static int commitsLeft = qEnvironmentVariableIntValue("CORVALO_CENTRAL_TEST_KILL_AFTER_COMMIT");
    if (commitsLeft > 0 && --commitsLeft == 0)
        std::raise(SIGKILL);
#endif
}

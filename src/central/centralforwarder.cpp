#include "centralforwarder.h"

#include "base/clock.h"
#include "base/version.h"
#include "centralconnection.h"
#include "connectioncut.h"
#include "forwardworker.h"
#include "stallwatch.h"
#include "station/stationengine.h"
#include "station/stationstate.h"

#include <QThread>

// A worker on a thread of its own, and what cuts its connection.
struct CentralForwarder::Link
{
    Link(const CentralSettings &settings, const QString &databasePath)
        : worker(settings, databasePath, cut), watch(worker, cut, StallLimit)
    {
        thread.setObjectName(QStringLiteral("Central link"));
        worker.moveToThread(&thread);
    }
    ~Link() { thread.wait(); }

    ConnectionCut cut;
    QThread thread;
    ForwardWorker worker; // on `thread`, which it ends when it finishes
    StallWatch watch;
};

CentralForwarder::CentralForwarder(ServiceHost &station, QObject *parent)
    : QObject(parent), m_station(station)
{
    qRegisterMetaType<CentralLinkStatus>();
    connect(&m_beat, &QTimer::timeout, this, &CentralForwarder::beat);
    // The hub hears of a receiver opened, lost or back at once, not with the next beat.
    connect(&station.state(), &StationState::receiverChanged, this, [this] {
        if (m_link)
            beat();
    });
}

CentralForwarder::~CentralForwarder()
{
    stop();
    // The station closes: a link still finishing has a moment, then its connection is cut.
    for (const std::unique_ptr<Link> &link : m_stopping) {
        if (!link->thread.wait(StopGrace))
            link->cut.cutForGood();
    }
    m_stopping.clear();
}

std::optional<QString> CentralForwarder::apply(const SettingsStore &store)
{
    const CentralSettings settings = CentralSettings::read(store);
    if (!settings.enabled) {
        stop();
        return std::nullopt;
    }
    if (const auto refusal = settings.refusal()) {
        stop();
        return refusal;
    }
    if (!CentralConnection::driverAvailable()) {
        stop();
        return CentralConnection::driverMissingText();
    }
    const bool same = m_running && m_running->connection == settings.connection &&
                      m_running->stationName() == settings.stationName() &&
                      m_running->maxBacklogAge == settings.maxBacklogAge &&
                      m_running->heartbeatInterval == settings.heartbeatInterval;
    if (!same) {
        stop();
        start(settings);
    }
    return std::nullopt;
}

void CentralForwarder::start(const CentralSettings &settings)
{
    m_running = settings;
    m_link = std::make_unique<Link>(settings, m_station.databasePath());
    const Link *link = m_link.get();
    ForwardWorker &worker = m_link->worker;
    // What a link already stopped still tells is no news of the running one.
    const auto current = [this, link] { return m_link.get() == link; };
    connect(&worker, &ForwardWorker::statusChanged, this,
            [this, current](const CentralLinkStatus &status) {
                if (!current())
                    return;
                m_status = status;
                Q_EMIT statusChanged(status);
            });
    connect(&worker, &ForwardWorker::lost, this,
            [this, current](const CentralConnection::Problem &problem, qint64 waitingCalls) {
                if (current())
                    linkLost(problem, waitingCalls);
            });
    connect(&worker, &ForwardWorker::back, this, [this, current](qint64 sentCalls) {
        if (current())
            linkBack(sentCalls);
    });
    // A call is sent as soon as it is recorded, straight from the call path's thread.
    connect(&m_station.engine(), &StationEngine::recordsWritten, &worker, &ForwardWorker::wake);
    m_link->thread.start();
    QMetaObject::invokeMethod(&worker, &ForwardWorker::begin);
    m_link->watch.start();
    beat();
    m_beat.start(settings.heartbeatInterval);
}

void CentralForwarder::beat()
{
    const StationState &calls = m_station.state();
    // Before the port was tried the receiver is closed only for want of trying: the hub would
    // show a closed receiver until the next beat.
    if (!calls.health().portTried)
        return;
    StationBeat beat{receiverStateName(calls.health().receiver), std::nullopt, Version::text(),
                     m_runningSince};
    if (const auto age = calls.secondsSinceLastMessage())
        beat.lastMessage = QDateTime::currentDateTimeUtc().addSecs(-*age);
    QMetaObject::invokeMethod(&m_link->worker,
                              [worker = &m_link->worker, beat] { worker->beat(beat); });
}

std::optional<ServiceHealth> CentralForwarder::health() const
{
    if (m_status.state == CentralLinkStatus::State::Off)
        return std::nullopt;
    // The outbox stamps what it queues on the system's clock.
    const QDateTime now = QDateTime::currentDateTime();
    const auto oldest = m_status.oldestUnsentAgeSeconds(now);
    const bool healthy = m_status.healthy(now);
    return ServiceHealth{
        QStringLiteral("central"),
        {{QStringLiteral("state"), m_status.stateName()},
         {QStringLiteral("station"), m_status.station},
         {QStringLiteral("backlog"), m_status.backlog},
         {QStringLiteral("oldestUnsentAgeSeconds"), oldest ? QJsonValue(*oldest) : QJsonValue()},
         {QStringLiteral("problem"), m_status.problem},
         {QStringLiteral("healthy"), healthy}},
        healthy};
}

void CentralForwarder::stop()
{
    m_beat.stop();
    if (m_link) {
        // Asked, not waited for: the worker ends after the batch it is sending, and its
        // connection is cut should the server not let it.
        Link *link = m_link.get();
        link->watch.stop();
        link->worker.requestStop();
        QMetaObject::invokeMethod(&link->worker, &ForwardWorker::finish);
        QTimer::singleShot(StopGrace, &link->thread, [link] { link->cut.cutForGood(); });
        connect(&link->thread, &QThread::finished, this, [this, link] {
            std::erase_if(m_stopping,
                          [link](const auto &stopping) { return stopping.get() == link; });
        });
        m_stopping.push_back(std::move(m_link));
    }
    m_running.reset();
    m_status = CentralLinkStatus();
    if (m_lostSaid) {
        m_lostSaid = false;
        m_station.serviceNews(name(), SystemLog::Priority::Info, QString());
    }
}

void CentralForwarder::linkLost(const CentralConnection::Problem &problem, qint64 waitingCalls)
{
    m_lostSaid = true;
    const QString waiting =
        waitingCalls > 0
            ? tr("%n call(s) wait to be sent; the station records calls here as always and sends "
                 "them when it is back.",
                 nullptr, int(waitingCalls))
            : tr("The station records calls here as always and sends them when it is back.");
    const QString since = m_station.clock().now().time().toString(QStringLiteral("HH:mm:ss"));
    // A server that answers and refuses is no server out of reach.
    m_station.serviceNews(name(), SystemLog::Priority::Warning,
                          (problem.outage ? tr("The central server is out of reach since %1: %2 %3")
                                          : tr("The central link is stopped since %1: %2 %3"))
                              .arg(since, problem.text, waiting),
                          QStringLiteral("Central server lost"));
}

void CentralForwarder::linkBack(qint64 sentCalls)
{
    m_lostSaid = false;
    m_station.serviceNews(
        name(), SystemLog::Priority::Info,
        tr("The central server is back since %1: %n waiting call(s) sent.", nullptr, int(sentCalls))
            .arg(m_station.clock().now().time().toString(QStringLiteral("HH:mm:ss"))),
        QStringLiteral("Central server back: %1 calls sent").arg(sentCalls));
}

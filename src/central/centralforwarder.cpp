#include "centralforwarder.h"

#include "base/clock.h"
#include "base/version.h"
#include "centralconnection.h"
#include "forwardworker.h"
#include "station/callstation.h"
#include "station/livecalls.h"
#include "station/stationengine.h"

CentralForwarder::CentralForwarder(CallStation &station, QObject *parent)
    : QObject(parent), m_station(station)
{
    qRegisterMetaType<CentralLinkStatus>();
    m_thread.setObjectName(QStringLiteral("Central link"));
    connect(&m_beat, &QTimer::timeout, this, &CentralForwarder::beat);
    // The hub hears of a receiver opened, lost or back at once, not with the next beat.
    connect(&station.calls(), &LiveCalls::receiverChanged, this, [this] {
        if (m_worker)
            beat();
    });
}

CentralForwarder::~CentralForwarder()
{
    stop();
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
    m_worker = std::make_unique<ForwardWorker>(settings, m_station.databasePath());
    m_worker->moveToThread(&m_thread);
    connect(m_worker.get(), &ForwardWorker::statusChanged, this,
            [this](const CentralLinkStatus &status) {
                m_status = status;
                Q_EMIT statusChanged(status);
            });
    connect(m_worker.get(), &ForwardWorker::lost, this, &CentralForwarder::linkLost);
    connect(m_worker.get(), &ForwardWorker::back, this, &CentralForwarder::linkBack);
    // A call is sent as soon as it is recorded, straight from the call path's thread.
    connect(&m_station.engine(), &StationEngine::recordsWritten, m_worker.get(),
            &ForwardWorker::pump);
    m_thread.start();
    // Waits the few milliseconds until the outbox takes the station's changes, so every call
    // recorded from now on counts among those that wait while the server is away.
    QMetaObject::invokeMethod(m_worker.get(), &ForwardWorker::begin, Qt::BlockingQueuedConnection);
    beat();
    m_beat.start(settings.heartbeatInterval);
}

void CentralForwarder::beat()
{
    const LiveCalls &calls = m_station.calls();
    // Before the port was tried the receiver is closed only for want of trying: the hub would
    // show a closed receiver until the next beat.
    if (!calls.health().portTried)
        return;
    StationBeat beat{receiverStateName(calls.health().receiver), std::nullopt, Version::text(),
                     m_runningSince};
    if (const auto age = calls.secondsSinceLastMessage())
        beat.lastMessage = QDateTime::currentDateTimeUtc().addSecs(-*age);
    QMetaObject::invokeMethod(m_worker.get(),
                              [worker = m_worker.get(), beat] { worker->beat(beat); });
}

void CentralForwarder::stop()
{
    m_beat.stop();
    if (m_worker) {
        QMetaObject::invokeMethod(m_worker.get(), &ForwardWorker::finish,
                                  Qt::BlockingQueuedConnection);
        m_thread.quit();
        m_thread.wait();
        m_worker.reset();
    }
    m_running.reset();
    m_status = CentralLinkStatus();
    if (m_lostSaid) {
        m_lostSaid = false;
        m_station.serviceNews(name(), StationNotice::Level::Info, QString());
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
    m_station.serviceNews(name(), StationNotice::Level::Warning,
                          (problem.outage ? tr("The central server is out of reach since %1: %2 %3")
                                          : tr("The central link is stopped since %1: %2 %3"))
                              .arg(since, problem.text, waiting),
                          QStringLiteral("Central server lost"));
}

void CentralForwarder::linkBack(qint64 sentCalls)
{
    m_lostSaid = false;
    m_station.serviceNews(
        name(), StationNotice::Level::Info,
        tr("The central server is back since %1: %n waiting call(s) sent.", nullptr, int(sentCalls))
            .arg(m_station.clock().now().time().toString(QStringLiteral("HH:mm:ss"))),
        QStringLiteral("Central server back: %1 calls sent").arg(sentCalls));
}

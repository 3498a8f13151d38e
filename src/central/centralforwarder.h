#pragma once

#include "centralconnection.h"
#include "centrallinkstatus.h"
#include "centralsettings.h"
#include "station/stationservice.h"

#include <QObject>
#include <QTimer>

#include <chrono>
#include <memory>
#include <optional>
#include <vector>

// The central link, a service of the station: forwards its calls, audit entries and call
// point directory to the central PostgreSQL database on a thread of its own, as the settings
// of section "Central" say. The station records into its own database as it always does;
// this only reads what it recorded. Nothing here waits on the server: a link stopped ends on
// its own thread, and one that waits on a server that stopped answering is cut.
class CentralForwarder final : public QObject, public StationService
{
    Q_OBJECT

public:
    // A worker that has not come back to its thread's loop for this long waits on a server
    // that stopped answering.
    static constexpr std::chrono::seconds StallLimit{20};
    // How long a stopped link may take to finish its batch before its connection is cut.
    static constexpr std::chrono::seconds StopGrace{2};

    explicit CentralForwarder(ServiceHost &station, QObject *parent = nullptr);
    ~CentralForwarder() override;

    QString name() const override { return QStringLiteral("Central link"); }
    std::optional<QString> apply(const SettingsStore &store) override;
    void stop() override;

    CentralLinkStatus status() const { return m_status; }
    std::optional<ServiceHealth> health() const override;

Q_SIGNALS:
    void statusChanged(const CentralLinkStatus &status);

private:
    struct Link;

    void start(const CentralSettings &settings);
    void linkLost(const CentralConnection::Problem &problem, qint64 waitingCalls);
    void linkBack(qint64 sentCalls);
    // The receiver's state and last message as the station has them now, to the worker.
    void beat();

    ServiceHost &m_station;
    std::optional<CentralSettings> m_running;
    std::unique_ptr<Link> m_link;
    std::vector<std::unique_ptr<Link>> m_stopping; // until their threads end
    QTimer m_beat;
    // Before the station took its first call: a link restarted later keeps it.
    QDateTime m_runningSince = QDateTime::currentDateTimeUtc();
    CentralLinkStatus m_status;
    bool m_lostSaid = false;
};

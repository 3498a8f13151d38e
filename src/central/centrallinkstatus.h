#pragma once

#include <QDateTime>
#include <QMetaType>
#include <QString>

#include <chrono>
#include <optional>

// How the central link stands, for /api/health and whoever watches the station.
struct CentralLinkStatus
{
    enum class State { Off, Connecting, Up, Down };

    State state = State::Off;
    QString station;
    qint64 backlog = 0;                    // records waiting to be sent
    std::optional<QDateTime> oldestUnsent; // when the oldest of them was made
    QString problem;                       // while down: why
    bool refused = false; // while down: the server answers, but not as it must until someone acts
    std::chrono::seconds maxBacklogAge{600};

    QString stateName() const;
    std::optional<qint64> oldestUnsentAgeSeconds(const QDateTime &now) const;
    // Unhealthy once what waits is older than the setting allows, and at once while refused.
    bool healthy(const QDateTime &now) const;
};

Q_DECLARE_METATYPE(CentralLinkStatus)

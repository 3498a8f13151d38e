#pragma once

#include "connectioncut.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <memory>
#include <optional>

// Watches a worker that talks to the central server on a thread of its own: when it has not
// come back to its event loop for too long, it waits on a server that stopped answering
// without closing the connection (its process stopped, its network gone quiet), which neither
// TCP nor the server will end. Its connection is then cut, and the statement fails as an
// outage does.
class StallWatch : public QObject
{
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds LookInterval{1000};

    StallWatch(QObject &worker, ConnectionCut &cut, std::chrono::milliseconds limit,
               QObject *parent = nullptr);

    void start();
    void stop();
    // Since when the worker has not answered, once that is longer than the limit.
    std::optional<QDateTime> stalledSince() const;

Q_SIGNALS:
    void stalled();
    void answered();

private:
    void look();

    QObject &m_worker;
    ConnectionCut &m_cut;
    std::chrono::milliseconds m_limit;
    std::shared_ptr<std::atomic<bool>> m_answered = std::make_shared<std::atomic<bool>>(true);
    QElapsedTimer m_sinceAsked;
    QDateTime m_askedAt;
    bool m_stalled = false;
    QTimer m_timer;
};

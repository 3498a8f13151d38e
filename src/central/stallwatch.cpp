/*
 * Asks the worker's event loop, once a look, to set a shared flag, and times how long the flag
 * stays unset. Each look either finds the answer and asks again, or, past the limit, cuts the
 * connection and reports the stall once. The first answer after a stall reports the recovery. The
 * flag starts set, so the first look asks at once.
 */
#include "stallwatch.h"

#include <utility>

StallWatch::StallWatch(QObject &worker, ConnectionCut &cut, std::chrono::milliseconds limit,
                       QObject *parent)
    : QObject(parent), m_worker(worker), m_cut(cut), m_limit(limit)
{
    m_timer.setInterval(LookInterval);
    connect(&m_timer, &QTimer::timeout, this, &StallWatch::look);
}

void StallWatch::start()
{
    m_timer.start();
}

void StallWatch::stop()
{
    m_timer.stop();
}

std::optional<QDateTime> StallWatch::stalledSince() const
{
    return m_stalled ? std::optional(m_askedAt) : std::nullopt;
}

void StallWatch::look()
{
    if (m_answered->load()) {
        if (std::exchange(m_stalled, false))
            Q_EMIT answered();
        m_answered->store(false);
        m_sinceAsked.start();
        m_askedAt = QDateTime::currentDateTime();
        // The flag is shared, so a request still queued on the worker's thread after the watch is
        // gone writes to memory that still exists.
        QMetaObject::invokeMethod(&m_worker, [answered = m_answered] { answered->store(true); });
        return;
    }
    if (std::chrono::milliseconds(m_sinceAsked.elapsed()) < m_limit)
        return;
    // Again at every look: a connection being made has no socket to cut yet.
    m_cut.cut();
    if (!std::exchange(m_stalled, true))
        Q_EMIT stalled();
}

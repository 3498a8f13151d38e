#pragma once

#include "base/clock.h"

#include <QMutex>
#include <QMutexLocker>

// A clock that stands still until the test moves it. The station reads it on its engine
// thread while the test moves it on its own.
class ManualClock final : public Clock
{
public:
    explicit ManualClock(QDateTime start = QDateTime(QDate(2026, 3, 14), QTime(10, 0)))
        : m_now(std::move(start))
    {}

    QDateTime now() const override
    {
        const QMutexLocker locker(&m_mutex);
        return m_now;
    }
    void set(const QDateTime &value)
    {
        const QMutexLocker locker(&m_mutex);
        m_now = value;
    }
    void advance(int seconds)
    {
        const QMutexLocker locker(&m_mutex);
        m_now = m_now.addSecs(seconds);
    }

private:
    mutable QMutex m_mutex;
    QDateTime m_now;
};

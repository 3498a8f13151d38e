#pragma once

#include "intake/soundplayer.h"

#include <QMutex>
#include <QMutexLocker>
#include <QStringList>

// Notes the sounds asked for instead of playing them; the station asks on its engine thread.
class RecordingSoundPlayer final : public SoundPlayer
{
public:
    void play(const QString &alias) override
    {
        const QMutexLocker locker(&m_mutex);
        m_played.append(alias);
    }

    QStringList played() const
    {
        const QMutexLocker locker(&m_mutex);
        return m_played;
    }

    void clear()
    {
        const QMutexLocker locker(&m_mutex);
        m_played.clear();
    }

private:
    mutable QMutex m_mutex;
    QStringList m_played;
};

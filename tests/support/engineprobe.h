#pragma once

// Looks at the station's engine from a test, on the engine's own thread.
#include "station/callstation.h"
#include "station/stationengine.h"

#include <QCoreApplication>
#include <QTest>
#include <QTimer>

// Returns once the engine has done all it was handed before and this thread has heard all it
// told meanwhile: what has not happened by then was not going to.
inline void settleEngine(CallStation &station)
{
    station.onEngine([](StationEngine &) {});
    QCoreApplication::sendPostedEvents();
}

// Counts an announcement of the engine as it reaches the test's thread, queued there as it is
// to a viewer. (A QSignalSpy on the engine itself would count on the engine's thread.)
class EngineAnnouncement
{
public:
    template <typename Signal> EngineAnnouncement(const CallStation &station, Signal signal)
    {
        QObject::connect(&station.engine(), signal, &m_heard, [this] { ++m_count; });
    }

    int count() const { return m_count; }
    // Waits until it has been heard `count` times in all.
    bool waitFor(int count)
    {
        return QTest::qWaitFor([&] { return m_count >= count; }, 30000);
    }

private:
    QObject m_heard;
    int m_count = 0;
};

struct EngineTimer
{
    int interval = -1;
    bool active = false;
};

// One of the engine's timers, by its object name.
inline EngineTimer engineTimer(CallStation &station, const char *name)
{
    return station.onEngine([name](StationEngine &engine) {
        const auto *timer = engine.findChild<QTimer *>(QLatin1String(name));
        return timer ? EngineTimer{timer->interval(), timer->isActive()} : EngineTimer{};
    });
}

#pragma once

// Looks at the station's engine from a test, on the engine's own thread.
#include "intake/clsqueueitems.h"
#include "station/callstation.h"
#include "station/stationengine.h"

#include <QCoreApplication>
#include <QTest>
#include <QTimer>

// The engine's insides, which only tests reach.
class EngineProbe
{
public:
    // Runs `work` on the engine thread, with the engine, and returns its result.
    template <typename Work> static auto onEngine(CallStation &station, Work &&work)
    {
        return station.m_thread.run([&station, &work] { return work(*station.m_engine); });
    }

    // On the engine's own thread only.
    static clsQueueItems &queue(StationEngine &engine) { return *engine.m_queue; }
    static ReceiverPort &port(StationEngine &engine) { return engine.m_port; }
    static WaitingAlarms &waitingAlarms(StationEngine &engine) { return *engine.m_waiting; }
};

// Returns once the engine has done all it was handed before and this thread has heard all it
// told meanwhile: what has not happened by then was not going to.
inline void settleEngine(CallStation &station)
{
    EngineProbe::onEngine(station, [](StationEngine &) {});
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
    return EngineProbe::onEngine(station, [name](StationEngine &engine) {
        const auto *timer = engine.findChild<QTimer *>(QLatin1String(name));
        return timer ? EngineTimer{timer->interval(), timer->isActive()} : EngineTimer{};
    });
}

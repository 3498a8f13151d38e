#pragma once

// Looks at the station's engine from a test, on the engine's own thread.
#include "station/callstation.h"
#include "station/stationengine.h"

#include <QCoreApplication>
#include <QTimer>

// Returns once the engine has done all it was handed before and this thread has heard all it
// told meanwhile: what has not happened by then was not going to.
inline void settleEngine(CallStation &station)
{
    station.onEngine([](StationEngine &) {});
    QCoreApplication::sendPostedEvents();
}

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

#pragma once

#include <QTimer>

#include <chrono>

// Sets a timer to an interval of the operating settings: a zero interval stops it rather than
// letting it fire without pause.
inline void startOrStop(QTimer &timer, std::chrono::milliseconds interval)
{
    timer.setInterval(interval);
    if (interval.count() > 0)
        timer.start();
    else
        timer.stop();
}

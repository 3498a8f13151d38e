#pragma once

#include "receivermessage.h"

#include <QRandomGenerator>

#include <chrono>
#include <map>

// Made-up ward traffic: calls start at random points, mostly normal and some assist, and each
// is cancelled a while later. Only a point with no open call starts one, and only an open call
// is cancelled. The same seed gives the same traffic.
class TrafficGenerator
{
public:
    struct Settings
    {
        int firstPoint = 1;
        int lastPoint = 40;
        double assistShare = 0.2; // of the calls started
        double rate = 0.5;        // messages a second, on average
        quint32 seed = 0;
        bool startAtOnce = false; // the first call without a wait, for someone watching
        // Every this many calls, the first included, one is held this much longer than usual,
        // so that some calls wait past the station's thresholds; 0 holds none longer.
        int longCallEvery = 0;
        std::chrono::milliseconds longCallExtra{0};
    };

    struct Step
    {
        std::chrono::milliseconds delay; // since the previous message
        ReceiverMessage::Kind kind;
        int point;

        QByteArray message() const { return ReceiverMessage::encode(kind, point); }
    };

    static constexpr std::chrono::milliseconds ShortestCall{3'000};
    static constexpr std::chrono::milliseconds LongestCall{60'000};

    explicit TrafficGenerator(const Settings &settings);

    Step next();

    // About the most messages a second the settings' call points carry: each point holds one
    // call at a time, so asking for more gives about this.
    static double busiestRate(const Settings &settings);

private:
    std::chrono::milliseconds drawStartInterval();
    int drawFreePoint();

    Settings m_settings;
    QRandomGenerator m_random;
    std::chrono::milliseconds m_now{0};
    std::chrono::milliseconds m_nextStart{0};
    std::map<int, std::chrono::milliseconds> m_open; // point -> when its cancel is due
    int m_started = 0;
};

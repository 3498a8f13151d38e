/*
 * Produces an endless sequence of call starts and cancels on a simulated clock counted in
 * milliseconds. next() compares the earliest due cancel in m_open with the next start time and
 * returns whichever comes first, with its delay since the previous message. Starts are spaced by
 * exponential draws, and each start books its own cancel. All randomness comes from the one seeded
 * generator, drawn in a fixed order, so the seed fixes the whole sequence.
 */
#include "trafficgenerator.h"

#include <algorithm>
#include <cmath>

using std::chrono::milliseconds;

TrafficGenerator::TrafficGenerator(const Settings &settings)
    : m_settings(settings), m_random(settings.seed)
{
    Q_ASSERT(settings.firstPoint >= ReceiverMessage::FirstPoint);
    Q_ASSERT(settings.firstPoint <= settings.lastPoint);
    Q_ASSERT(settings.lastPoint <= ReceiverMessage::LastPoint);
    Q_ASSERT(settings.rate > 0);
    // With startAtOnce the first start is due at 0 ms, so the first next() returns a zero delay.
    m_nextStart = settings.startAtOnce ? milliseconds(0) : drawStartInterval();
}

TrafficGenerator::Step TrafficGenerator::next()
{
    const milliseconds previous = m_now;
    for (;;) {
        const auto due =
            std::min_element(m_open.begin(), m_open.end(),
                             [](const auto &a, const auto &b) { return a.second < b.second; });
        // Using <= means a cancel due at the same moment as a start is sent first.
        if (due != m_open.end() && due->second <= m_nextStart) {
            const int point = due->first;
            m_now = due->second;
            m_open.erase(due);
            return {m_now - previous, ReceiverMessage::Kind::Cancel, point};
        }
        // A start that finds every point busy is skipped; a cancel is always due before the next
        // one.
        const int free = m_settings.lastPoint - m_settings.firstPoint + 1 - int(m_open.size());
        if (free == 0) {
            m_nextStart += drawStartInterval();
            continue;
        }
        m_now = m_nextStart;
        m_nextStart += drawStartInterval();
        const int point = drawFreePoint();
        // bounded excludes its upper end, so holds run from 3000 to 60000 ms inclusive.
        milliseconds holdFor(
            m_random.bounded(int(ShortestCall.count()), int(LongestCall.count()) + 1));
        // m_started counts from 0, so with longCallEvery 5 the 1st, 6th and 11th calls get the
        // extra hold.
        if (m_settings.longCallEvery > 0 && m_started % m_settings.longCallEvery == 0)
            holdFor += m_settings.longCallExtra;
        ++m_started;
        m_open.emplace(point, m_now + holdFor);
        const auto kind = m_random.generateDouble() < m_settings.assistShare
                              ? ReceiverMessage::Kind::AssistCall
                              : ReceiverMessage::Kind::NormalCall;
        return {m_now - previous, kind, point};
    }
}

double TrafficGenerator::busiestRate(const Settings &settings)
{
    const double meanCallSeconds = (ShortestCall + LongestCall).count() / 2'000.0;
    // For the default 40 points the mean call lasts 31.5 s, which gives 2 * 40 / 31.5, about 2.54
    // messages a second.
    return 2 * (settings.lastPoint - settings.firstPoint + 1) / meanCallSeconds;
}

// Every call brings a start and a cancel, so calls start at half the message rate. Exponential
// gaps make the starts independent of each other, as on a ward.
milliseconds TrafficGenerator::drawStartInterval()
{
    // A rate of 0.5 gives a mean gap of 4000 ms between starts. Because 1 - u lies in (0, 1], the
    // log stays finite.
    const double meanMs = 2'000.0 / m_settings.rate;
    return milliseconds(std::llround(-std::log(1.0 - m_random.generateDouble()) * meanMs));
}

int TrafficGenerator::drawFreePoint()
{
    const int range = m_settings.lastPoint - m_settings.firstPoint + 1;
    // skip picks the n-th free point, counting only points without an open call, so every free
    // point is equally likely. Example: points 1-5 with 2 open leave skip in 0..3, and skip 1
    // skips 1 and returns 3.
    int skip = int(m_random.bounded(quint32(range - int(m_open.size()))));
    for (int point = m_settings.firstPoint;; ++point) {
        if (m_open.contains(point))
            continue;
        if (skip-- == 0)
            return point;
    }
}

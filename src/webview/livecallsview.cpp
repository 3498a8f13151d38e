/*
 * Serves the web view from StationState, the copy of the station's calls kept on the viewers'
 * thread, and a Clock for the time, and passes that copy's changed signal on as its own. Queues,
 * counts and health are read from it on each call, and healthReport() turns health() into the JSON
 * body and the flag that picks the status code.
 */
#include "livecallsview.h"

#include "base/clock.h"
#include "base/version.h"
#include "intake/callpointcodetype.h"
#include "station/stationstate.h"
#include "store/storedtime.h"
#include "webviewjson.h"

LiveCallsView::LiveCallsView(const StationState &calls, const Clock &clock, ServicesHealth services,
                             QObject *parent)
    : StationView(parent), m_calls(calls), m_clock(clock), m_services(std::move(services))
{
    connect(&calls, &StationState::changed, this, &StationView::changed);
}

QDateTime LiveCallsView::now() const
{
    return m_clock.now();
}

QList<WebCall> LiveCallsView::assistCalls() const
{
    return calls(CallPointCodeType::AssistQueue);
}

QList<WebCall> LiveCallsView::normalCalls() const
{
    return calls(CallPointCodeType::NormalQueue);
}

QList<WebCall> LiveCallsView::calls(CallPointCodeType type) const
{
    // Taken once, cut to the second, so every call of the queue is judged at the same instant.
    const QDateTime now = StoredTime::toSecond(m_clock.now());
    QList<WebCall> calls;
    for (int i = 0; i < m_calls.count(type); ++i) {
        const LiveCall &live = m_calls.call(type, i);
        calls.append(
            {live.number, live.name, live.code, live.start, live.end, m_calls.state(type, i, now)});
    }
    return calls;
}

std::optional<WebCounts> LiveCallsView::todaysCounts() const
{
    const auto &counts = m_calls.counts();
    if (!counts)
        return std::nullopt;
    return WebCounts{counts->standard, counts->assist};
}

WebHealth LiveCallsView::health() const
{
    const EngineHealth &engine = m_calls.health();
    WebHealth health;
    health.receiverState = receiverStateName(engine.receiver);
    health.receiverDevice = engine.device;
    health.lastMessageAgeSeconds = m_calls.secondsSinceLastMessage();
    health.heldWrites = engine.heldWrites;
    health.databaseWritable = engine.databaseWritable;
    health.databaseProblem = engine.databaseProblem;
    health.freeDiskMB = engine.freeDiskMB;
    health.lowDisk = engine.lowDisk;
    health.version = Version::text();
    // An empty function means no services beside the calls: services stays empty and does not
    // affect healthy().
    if (m_services)
        health.services = m_services();
    return health;
}

WebHealthReport LiveCallsView::healthReport() const
{
    const WebHealth now = health();
    return {WebViewJson::health(now), now.healthy()};
}

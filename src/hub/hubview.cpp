/*
 * Adapts the site feed to the web view's StationView interface for the whole site. Every query is
 * worked out from the feed when asked and nothing is cached, and the feed's changed signal is
 * passed on as the view's own. Calls are split into assist and normal lists by their code, open
 * calls left by a station's earlier run are dropped, and the rest are coloured by waiting time and
 * sorted by start.
 */
#include "hubview.h"

#include "base/clock.h"
#include "base/version.h"
#include "intake/callpointcodetype.h"
#include "sitefeed.h"
#include "station/waitingstate.h"

#include <QHash>

#include <algorithm>

HubView::HubView(const SiteFeed &feed, const Clock &clock, const RuntimeSettings &settings,
                 std::chrono::seconds silentAfter, QObject *parent)
    : StationView(parent), m_feed(feed), m_clock(clock), m_settings(settings),
      m_silentAfter(silentAfter)
{
    // Forwarding the feed's change lets web clients refresh whenever the feed changes.
    connect(&feed, &SiteFeed::changed, this, &StationView::changed);
}

QDateTime HubView::now() const
{
    return m_clock.now();
}

QList<WebCall> HubView::assistCalls() const
{
    return calls(true);
}

QList<WebCall> HubView::normalCalls() const
{
    return calls(false);
}

QList<WebCall> HubView::calls(bool assist) const
{
    const CallPointCodeType queue =
        assist ? CallPointCodeType::AssistQueue : CallPointCodeType::NormalQueue;
    const WaitingThresholds thresholds = WaitingThresholds::forQueue(m_settings, queue);
    const QDateTime now = m_clock.now();
    // Maps each station's name to the start of its current run; stations without one are left out
    // and keep all their open calls.
    QHash<QString, QDateTime> runningSince;
    for (const SiteStation &station : m_feed.stations()) {
        if (station.runningSince)
            runningSince.insert(station.name, *station.runningSince);
    }
    QList<WebCall> calls;
    for (const auto &[key, call] : m_feed.calls()) {
        // The code "NA" marks an assist call; calls of the other kind are skipped.
        if ((call.code == u"NA") != assist)
            continue;
        // Left open by a run of the station that ended without closing it.
        const auto run = runningSince.constFind(call.station);
        // For example, with a run started at 09:00:00, an open call from 08:59:59 is dropped and
        // one from 09:00:00 is kept.
        if (!call.end && run != runningSince.cend() && call.start.addSecs(1) <= *run)
            continue;
        // A finished call is Finished whatever its age; an open call takes its state from the
        // seconds it has waited.
        const WaitingState state =
            call.end ? WaitingState::Finished : thresholds.stateAfter(call.start.secsTo(now));
        // The last field joins the station name and transId, so calls from different wards with
        // the same transaction id stay apart.
        calls.append({call.number, call.name, call.code, call.start, call.end, state, call.station,
                      call.station + u'/' + QString::number(call.transId)});
    }
    // Oldest first across the wards; a ward's calls of one second in the order it took them.
    std::stable_sort(calls.begin(), calls.end(),
                     [](const WebCall &a, const WebCall &b) { return a.start < b.start; });
    return calls;
}

QList<WebWard> HubView::wards() const
{
    QList<WebWard> wards;
    for (const SiteStation &station : m_feed.stations()) {
        WebWard ward{station.name, station.receiverState, std::nullopt};
        // silentSince is set only for silent stations, from the time they were last heard.
        if (silent(station.unheardSeconds))
            ward.silentSince = station.lastHeard;
        wards.append(ward);
    }
    return wards;
}

std::optional<WebCentralLink> HubView::centralLink() const
{
    // A link is always returned; lostSince is empty while the feed is up.
    return WebCentralLink{m_feed.lostSince()};
}

HubHealth HubView::health() const
{
    HubHealth health{m_feed.isUp(), m_feed.lostSince(), m_feed.problem(), {}, Version::text()};
    for (const SiteStation &station : m_feed.stations())
        health.stations.append({station.name, station.receiverState, silent(station.unheardSeconds),
                                station.unheardSeconds, station.lastMessage, station.version});
    return health;
}

WebHealthReport HubView::healthReport() const
{
    const HubHealth now = health();
    // Health is read once so that the JSON and the flag describe the same moment.
    return {now.json(), now.healthy()};
}

#pragma once

#include "base/runtimesettings.h"
#include "hubhealth.h"
#include "webview/stationview.h"

#include <chrono>

class Clock;
class SiteFeed;

// Every ward's live calls as the web view reads them at the hub, each with its ward's name:
// assist calls of every ward above normal calls, oldest first, coloured by the hub's own
// waiting thresholds; and the wards whose stations are silent or have lost their receivers.
class HubView final : public StationView
{
    Q_OBJECT

public:
    HubView(const SiteFeed &feed, const Clock &clock, const RuntimeSettings &settings,
            std::chrono::seconds silentAfter, QObject *parent = nullptr);

    QDateTime now() const override;
    QList<WebCall> assistCalls() const override;
    QList<WebCall> normalCalls() const override;
    // The hub counts no calls.
    std::optional<WebCounts> todaysCounts() const override { return std::nullopt; }
    WebHealthReport healthReport() const override;
    QList<WebWard> wards() const override;
    std::optional<WebCentralLink> centralLink() const override;

    HubHealth health() const;

private:
    QList<WebCall> calls(bool assist) const;
    bool silent(qint64 unheardSeconds) const { return unheardSeconds >= m_silentAfter.count(); }

    const SiteFeed &m_feed;
    const Clock &m_clock;
    RuntimeSettings m_settings;
    std::chrono::seconds m_silentAfter;
};

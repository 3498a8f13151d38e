#pragma once

#include "stationview.h"

#include <functional>

class Clock;
class StationState;

// The station's live calls, counts and health as the web view reads them, from the copy kept
// on the viewers' thread, and the state of its central link when it has one. It changes
// nothing.
class LiveCallsView final : public StationView
{
    Q_OBJECT

public:
    using ServicesHealth = std::function<QList<ServiceHealth>()>;

    // `services`, when given, tells the health of the services that run beside the calls.
    LiveCallsView(const StationState &calls, const Clock &clock,
                  ServicesHealth services = ServicesHealth(), QObject *parent = nullptr);

    QDateTime now() const override;
    QList<WebCall> assistCalls() const override;
    QList<WebCall> normalCalls() const override;
    std::optional<WebCounts> todaysCounts() const override;
    WebHealth health() const;
    WebHealthReport healthReport() const override;

private:
    QList<WebCall> calls(CallPointCodeType type) const;

    const StationState &m_calls;
    const Clock &m_clock;
    ServicesHealth m_services;
};

#pragma once

#include "livecallsview.h"
#include "station/stationservice.h"
#include "webviewserver.h"

// The web view of a running station, one of its services: started, restarted or stopped as the
// settings say. It reads the station's copy of its live calls.
class WebView final : public StationService
{
public:
    explicit WebView(const ServiceHost &station)
        : m_view(station.state(), station.clock(), [&station] { return station.servicesHealth(); }),
          m_server(m_view)
    {}

    QString name() const override { return QStringLiteral("Web view"); }
    std::optional<QString> apply(const SettingsStore &store) override;
    void stop() override { m_server.stop(); }

    WebViewServer &server() { return m_server; }

private:
    LiveCallsView m_view;
    WebViewServer m_server;
};

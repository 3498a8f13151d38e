#pragma once

#include "engineview.h"
#include "station/stationservice.h"
#include "webviewserver.h"

class CallStation;

// The web view of a running station, one of its services: started, restarted or stopped as the
// settings say.
class WebView final : public StationService
{
public:
    explicit WebView(const CallStation &station) : m_view(station), m_server(m_view) {}

    QString name() const override { return QStringLiteral("Web view"); }
    std::optional<QString> apply(const SettingsStore &store) override;
    void stop() override { m_server.stop(); }

    WebViewServer &server() { return m_server; }

private:
    EngineView m_view;
    WebViewServer m_server;
};

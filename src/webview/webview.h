#pragma once

#include "engineview.h"
#include "webviewserver.h"

class SettingsStore;

// The web view of a running station: started, restarted or stopped as the settings say.
class WebView final
{
public:
    explicit WebView(const EngineView::Engine &engine) : m_view(engine), m_server(m_view) {}

    // Takes the "Web" settings; the reason when the server is meant to run but cannot.
    std::optional<QString> apply(const SettingsStore &store);

    WebViewServer &server() { return m_server; }

private:
    EngineView m_view;
    WebViewServer m_server;
};

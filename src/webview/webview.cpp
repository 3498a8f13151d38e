/*
 * Stops the server when the settings disable the web view; otherwise restarts it with them.
 */
#include "webview.h"

std::optional<QString> WebView::apply(const SettingsStore &store)
{
    const WebViewSettings settings = WebViewSettings::read(store);
    if (!settings.enabled) {
        m_server.stop();
        return std::nullopt;
    }
    return m_server.start(settings);
}

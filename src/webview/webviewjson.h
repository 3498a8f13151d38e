#pragma once

#include <QJsonObject>

#include <optional>

struct WebHealth;
struct WebState;

// What the page and a monitoring system read, as JSON.
namespace WebViewJson {
// Both queues, today's counts and the station's time, which the page's running lengths
// are reckoned from.
QJsonObject state(const WebState &state);
// What a page showing `before` needs to show `after`: for each queue that changed, the
// numbers that left and the calls new or changed (appended when new), or the whole queue
// when that would not give its order; the counts when they changed; the station's time.
// Nothing when the page already shows `after`.
std::optional<QJsonObject> changes(const WebState &before, const WebState &after);
QJsonObject health(const WebHealth &health);
} // namespace WebViewJson

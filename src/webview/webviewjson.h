#pragma once

#include <QJsonObject>

class StationView;
struct WebHealth;

// What the page and a monitoring system read, as JSON.
namespace WebViewJson {
// Both queues, today's counts and the station's time, which the page's running lengths
// are reckoned from.
QJsonObject state(const StationView &view);
QJsonObject health(const WebHealth &health);
} // namespace WebViewJson

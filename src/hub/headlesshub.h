#pragma once

#include "base/clock.h"
#include "hubsettings.h"
#include "hubview.h"
#include "sitefeed.h"
#include "station/systemdnotifier.h"
#include "webview/webviewserver.h"

#include <QObject>
#include <QSet>

class TerminationSignals;

// The site's hub, without a window: follows every ward in the central database, serves the
// web view's page and API for all of them, writes what happens to the system log and tells
// systemd how it is doing, as the windowless station does.
class HeadlessHub : public QObject
{
    Q_OBJECT

public:
    // `runtime`: the waiting thresholds the calls are coloured by, and how long a finished call
    // stays.
    HeadlessHub(const HubSettings &settings, const RuntimeSettings &runtime,
                TerminationSignals &termination, QObject *parent = nullptr);

    // Starts serving and runs until a termination request; the program's exit code.
    int exec();

    // The line systemd shows: "Central database up, 4 stations, 1 silent, 3 open calls".
    QString status() const;

private:
    void followChanges();
    void stop();

    HubSettings m_settings;
    SystemClock m_clock;
    SiteFeed m_feed;
    HubView m_view;
    WebViewServer m_server;
    SystemdNotifier m_systemd;
    bool m_ready = false;
    QString m_status;
    QSet<QString> m_silent; // the stations the log last said are silent
};

#pragma once

#include "stationview.h"
#include "webviewsettings.h"

#include <QByteArray>
#include <QDeadlineTimer>
#include <QHttpServerResponder>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <chrono>
#include <memory>
#include <optional>
#include <vector>

class CappedTcpServer;
class QHttpServer;
class QHttpServerRequest;
class QHttpServerResponse;
class QTcpSocket;

// Serves the live calls to browsers on the ward network, read-only: the page, the calls pushed
// to every open page as Server-Sent Events (the whole state when it opens, then what changed,
// at once, and at most ten times a second), and JSON for monitoring systems.
class WebViewServer : public QObject
{
    Q_OBJECT

public:
    // Open pages hear from the station at least this often, so they can tell a lost link.
    static constexpr std::chrono::seconds HeartbeatInterval{5};
    // A change goes out at once; those that follow within this long go out together after it,
    // so that a busy site's pages take a few large updates, not one for each message.
    static constexpr std::chrono::milliseconds PushInterval{100};
    // A page that has not taken this much yet is behind: it hears nothing more until it has
    // caught up, then the whole state once, instead of every change it missed.
    static constexpr qint64 BehindBytes = 256 * 1024;
    // A page behind for this long has stopped reading; it is dropped and reconnects itself.
    static constexpr std::chrono::seconds BehindLimit{60};

    explicit WebViewServer(const StationView &view, QObject *parent = nullptr);
    ~WebViewServer() override;

    // Listens as the settings say; the reason when it must not or cannot.
    std::optional<QString> start(const WebViewSettings &settings);
    void stop();

    // How long a request may take to arrive whole; from the next start on.
    void setRequestTimeout(std::chrono::milliseconds timeout) { m_requestTimeout = timeout; }

    bool isListening() const { return m_http != nullptr; }
    quint16 port() const { return m_port; }
    int viewerCount() const { return int(m_viewers.size()); }

Q_SIGNALS:
    // A page has started to listen for updates.
    void viewerJoined();

private:
    struct Viewer
    {
        QHttpServerResponder responder;
        QPointer<QTcpSocket> socket;
        std::optional<QDeadlineTimer> behindUntil; // set while the page is behind
    };

    void addRoutes();
    bool authorized(const QHttpServerRequest &request) const;
    void openEvents(const QHttpServerRequest &request, QHttpServerResponder &&responder);
    // Pushes what changed, and gathers what follows for a while.
    void pushChanges();
    void send(const QByteArray &event);
    // The whole state to a page that has caught up.
    void catchUp(Viewer &viewer);

    const StationView &m_view;
    WebState m_sent; // what every page that is not behind shows
    QByteArray m_key;
    // Before the server: its destructor drops the sockets the viewers point at.
    std::vector<std::unique_ptr<Viewer>> m_viewers;
    std::unique_ptr<QHttpServer> m_http;
    QPointer<CappedTcpServer> m_listener; // owned by m_http
    quint16 m_port = 0;
    std::chrono::milliseconds m_requestTimeout;
    QTimer m_push;
    bool m_pushQueued = false;  // a push waits for the announcements queued before it
    bool m_pushPending = false; // a change came while the pushes gathered
    QTimer m_heartbeat;
};

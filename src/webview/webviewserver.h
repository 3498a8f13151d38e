#pragma once

#include "webviewsettings.h"

#include <QByteArray>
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
class StationView;

// Serves the live calls to browsers on the ward network, read-only: the page, the state
// pushed to every open page as Server-Sent Events, and JSON for monitoring systems.
class WebViewServer : public QObject
{
    Q_OBJECT

public:
    // Open pages hear from the station at least this often, so they can tell a lost link.
    static constexpr std::chrono::seconds HeartbeatInterval{5};
    // Updates a page has not taken yet beyond this, and it is dropped; it reconnects itself.
    static constexpr qint64 MaxUnsentBytes = 1024 * 1024;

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
    };

    void addRoutes();
    bool authorized(const QHttpServerRequest &request) const;
    void openEvents(const QHttpServerRequest &request, QHttpServerResponder &&responder);
    void schedulePush();
    void pushState();
    void send(const QByteArray &event);

    const StationView &m_view;
    QByteArray m_key;
    // Before the server: its destructor drops the sockets the viewers point at.
    std::vector<std::unique_ptr<Viewer>> m_viewers;
    std::unique_ptr<QHttpServer> m_http;
    QPointer<CappedTcpServer> m_listener; // owned by m_http
    quint16 m_port = 0;
    std::chrono::milliseconds m_requestTimeout;
    bool m_pushPending = false;
    QTimer m_heartbeat;
};

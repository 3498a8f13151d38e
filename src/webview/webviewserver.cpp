/*
 * Serves the web view over HTTP: QHttpServer routes requests for the page's files, the calls JSON,
 * the health JSON and an event stream, on a CappedTcpServer that limits connections. start()
 * checks the settings, builds the server and its routes and binds the listener; stop() tears it
 * all down and forgets every viewer. Each open stream is a Viewer, and all of them share m_sent,
 * the last state sent. On the view's changed signal, pushChanges() compares the current state with
 * m_sent and writes one changes event to every viewer that keeps up.
 */
#include "webviewserver.h"

#include "accesskey.h"
#include "cappedtcpserver.h"
#include "stationview.h"
#include "webviewjson.h"

#include <QFile>
#include <QHostAddress>
#include <QHttpServer>
#include <QJsonDocument>
#include <QTcpSocket>
#include <QUrlQuery>

#include <utility>

namespace {

using Status = QHttpServerResponder::StatusCode;

// Nothing is cached, nothing may frame the page, and the key in a link goes nowhere else.
const std::vector<std::pair<QByteArray, QByteArray>> &guardHeaders()
{
    // Built once and used for every response, plain answers and event streams alike.
    static const std::vector<std::pair<QByteArray, QByteArray>> headers = {
        {"Cache-Control", "no-store"},
        {"Pragma", "no-cache"},
        {"X-Frame-Options", "DENY"},
        {"Content-Security-Policy",
         "default-src 'self'; frame-ancestors 'none'; base-uri 'none'; form-action 'none'"},
        {"X-Content-Type-Options", "nosniff"},
        {"Referrer-Policy", "no-referrer"},
    };
    return headers;
}

QHttpServerResponse guarded(QHttpServerResponse &&response)
{
    response.addHeaders(guardHeaders());
    return std::move(response);
}

QHttpServerResponse json(const QJsonObject &object, Status status = Status::Ok)
{
    return guarded(QHttpServerResponse(QByteArrayLiteral("application/json"),
                                       QJsonDocument(object).toJson(QJsonDocument::Compact),
                                       status));
}

QHttpServerResponse refused()
{
    return guarded(QHttpServerResponse(QByteArrayLiteral("text/plain"),
                                       QByteArrayLiteral("Access key required\n"),
                                       Status::Unauthorized));
}

// A file of the page, compiled in.
QHttpServerResponse resource(const QString &name, const QByteArray &mimeType)
{
    QFile file(QStringLiteral(":/webview/") + name);
    // A compiled-in file that cannot be opened gives a 500, still carrying the guard headers.
    if (!file.open(QIODevice::ReadOnly))
        return guarded(QHttpServerResponse(Status::InternalServerError));
    return guarded(QHttpServerResponse(mimeType + "; charset=utf-8", file.readAll()));
}

QByteArray sseEvent(const char *name, const QByteArray &data)
{
    // A blank line ends the event, so data must hold no newline, which compact JSON never
    // contains.
    return QByteArray("event: ") + name + "\ndata: " + data + "\n\n";
}

QByteArray jsonEvent(const char *name, const QJsonObject &object)
{
    return sseEvent(name, QJsonDocument(object).toJson(QJsonDocument::Compact));
}

} // namespace

WebViewServer::WebViewServer(const StationView &view, QObject *parent)
    : QObject(parent), m_view(view), m_requestTimeout(CappedTcpServer::RequestTimeout)
{
    // After each push the timer runs once; changes announced meanwhile only set m_pushPending, and
    // the timeout sends them together, so pushes are at least PushInterval apart.
    m_push.setSingleShot(true);
    m_push.setInterval(PushInterval);
    connect(&m_push, &QTimer::timeout, this, [this] {
        if (std::exchange(m_pushPending, false))
            pushChanges();
    });
    // What is told in one go (a burst the engine took at once) goes out as one change: the
    // push waits for the announcements already queued.
    connect(&view, &StationView::changed, this, [this] {
        // With no viewer there is nobody to tell, and a push already queued will read the latest
        // state anyway.
        if (m_viewers.empty() || m_pushQueued)
            return;
        if (m_push.isActive()) {
            m_pushPending = true;
            return;
        }
        m_pushQueued = true;
        QMetaObject::invokeMethod(
            this,
            [this] {
                m_pushQueued = false;
                pushChanges();
            },
            Qt::QueuedConnection);
    });
    m_heartbeat.setInterval(HeartbeatInterval);
    // The ping goes through send, so it also checks the viewers that have fallen behind.
    connect(&m_heartbeat, &QTimer::timeout, this, [this] { send(sseEvent("ping", "{}")); });
}

WebViewServer::~WebViewServer()
{
    stop();
}

std::optional<QString> WebViewServer::start(const WebViewSettings &settings)
{
    // Any earlier server is torn down first, so a start that fails leaves nothing listening.
    stop();
    if (const auto refusal = settings.refusal())
        return refusal;
    m_key = settings.accessKey.toUtf8();
    m_http = std::make_unique<QHttpServer>();
    addRoutes();
    // Parented to the QHttpServer, so resetting m_http deletes the listener with it.
    m_listener = new CappedTcpServer(m_requestTimeout, m_http.get());
    if (!m_listener->listen(QHostAddress(settings.address), settings.port)) {
        const QString error = m_listener->errorString();
        // The error text is read first, since stop() deletes the listener.
        stop();
        return QStringLiteral("The web view cannot listen on %1 port %2: %3")
            .arg(settings.address)
            .arg(settings.port)
            .arg(error);
    }
    m_http->bind(m_listener);
    // Read back from the socket, so a requested port 0 reports the port actually chosen.
    m_port = m_listener->serverPort();
    m_heartbeat.start();
    return std::nullopt;
}

void WebViewServer::stop()
{
    m_heartbeat.stop();
    m_push.stop();
    m_viewers.clear();
    m_http.reset();
    m_key.clear();
    m_port = 0;
}

void WebViewServer::addRoutes()
{
    using Method = QHttpServerRequest::Method;
    m_http->route(QStringLiteral("/"), Method::Get, [this](const QHttpServerRequest &request) {
        return authorized(request) ? resource(QStringLiteral("index.html"), "text/html")
                                   : refused();
    });
    // The script and the style hold no calls: the page loads them without its key.
    m_http->route(QStringLiteral("/app.js"), Method::Get,
                  [] { return resource(QStringLiteral("app.js"), "text/javascript"); });
    m_http->route(QStringLiteral("/app.css"), Method::Get,
                  [] { return resource(QStringLiteral("app.css"), "text/css"); });
    m_http->route(
        QStringLiteral("/api/calls"), Method::Get, [this](const QHttpServerRequest &request) {
            if (!authorized(request))
                return refused();
            // At the hub, one ward's calls: compared with the names it knows, never put into
            // a query.
            const QUrlQuery query(request.url());
            // Without a station item the whole state is answered.
            if (!query.hasQueryItem(QStringLiteral("station")))
                return json(WebViewJson::state(m_view.state()));
            const auto ward =
                wardOnly(m_view.state(),
                         query.queryItemValue(QStringLiteral("station"), QUrl::FullyDecoded));
            if (!ward)
                return guarded(QHttpServerResponse(QByteArrayLiteral("text/plain"),
                                                   QByteArrayLiteral("No such station\n"),
                                                   Status::NotFound));
            return json(WebViewJson::state(*ward));
        });
    m_http->route(
        QStringLiteral("/api/health"), Method::Get, [this](const QHttpServerRequest &request) {
            if (!authorized(request))
                return refused();
            const WebHealthReport report = m_view.healthReport();
            // An unhealthy report still carries its body; the 503 lets a monitor judge by the
            // status alone.
            return json(report.body, report.healthy ? Status::Ok : Status::ServiceUnavailable);
        });
    m_http->route(QStringLiteral("/events"), Method::Get,
                  [this](const QHttpServerRequest &request, QHttpServerResponder &&responder) {
                      openEvents(request, std::move(responder));
                  });
    m_http->setMissingHandler([](const QHttpServerRequest &, QHttpServerResponder &&responder) {
        guarded(QHttpServerResponse(Status::NotFound)).write(std::move(responder));
    });
}

bool WebViewServer::authorized(const QHttpServerRequest &request) const
{
    // Without a key the server listens on the loopback address only.
    if (m_key.isEmpty())
        return true;
    // The header is tried first; the key query item, as a link carries it, only when the header is
    // missing or empty.
    QByteArray given = request.value(QByteArrayLiteral("x-access-key"));
    if (given.isEmpty())
        given = QUrlQuery(request.url())
                    .queryItemValue(QStringLiteral("key"), QUrl::FullyDecoded)
                    .toUtf8();
    return AccessKey::matches(given, m_key);
}

void WebViewServer::openEvents(const QHttpServerRequest &request, QHttpServerResponder &&responder)
{
    if (!authorized(request)) {
        refused().write(std::move(responder));
        return;
    }
    auto viewer = std::make_unique<Viewer>(Viewer{std::move(responder), nullptr, std::nullopt});
    viewer->socket = viewer->responder.socket();
    // Marked as streaming, the socket escapes the request timeout and takes a place in the stream
    // share.
    if (m_listener)
        m_listener->setStreaming(viewer->socket);
    viewer->responder.writeStatusLine(Status::Ok);
    viewer->responder.writeHeader("Content-Type", "text/event-stream; charset=utf-8");
    for (const auto &[name, value] : guardHeaders())
        viewer->responder.writeHeader(name, value);
    // Every page shows the same state, and hears the same changes to it, from here on.
    if (m_viewers.empty())
        m_sent = m_view.state();
    // Only the time is refreshed: the calls stay as last pushed, so new and existing pages apply
    // the next changes event to the same base.
    m_sent.now = m_view.now();
    // retry asks the browser to reconnect 2000 ms after the stream drops.
    viewer->responder.writeBody(QByteArrayLiteral("retry: 2000\n\n") +
                                jsonEvent("state", WebViewJson::state(m_sent)));
    Viewer *joined = viewer.get();
    // The Viewer is found by its address, which stays the same while its unique_ptr moves within
    // the vector.
    connect(viewer->socket, &QTcpSocket::disconnected, this, [this, joined] {
        std::erase_if(m_viewers, [joined](const auto &v) { return v.get() == joined; });
    });
    // Once a lagging viewer's buffer has drained completely, it gets a fresh full state in place
    // of the changes it missed.
    connect(viewer->socket, &QTcpSocket::bytesWritten, this, [this, joined] {
        if (joined->behindUntil && joined->socket->bytesToWrite() == 0)
            catchUp(*joined);
    });
    m_viewers.push_back(std::move(viewer));
    Q_EMIT viewerJoined();
}

void WebViewServer::pushChanges()
{
    if (m_viewers.empty())
        return;
    WebState now = m_view.state();
    // m_sent moves on even when nothing changed, so the next comparison starts from the latest
    // state.
    const auto changes = WebViewJson::changes(m_sent, now);
    m_sent = std::move(now);
    if (!changes)
        return; // a tick that changed nothing holds back no change that follows
    send(jsonEvent("changes", *changes));
    m_push.start();
}

void WebViewServer::send(const QByteArray &data)
{
    for (const auto &viewer : m_viewers) {
        if (!viewer->socket)
            continue;
        if (viewer->behindUntil) {
            // Dropped once this pass is over: a socket closing now would change the list.
            if (viewer->behindUntil->hasExpired())
                QMetaObject::invokeMethod(viewer->socket, &QTcpSocket::abort, Qt::QueuedConnection);
            continue;
        }
        // A viewer with more than BehindBytes unwritten skips this and later events until it
        // drains, and is aborted at the first event after BehindLimit if it has not drained by
        // then.
        if (viewer->socket->bytesToWrite() > BehindBytes) {
            viewer->behindUntil = QDeadlineTimer(BehindLimit);
            continue;
        }
        viewer->responder.writeBody(data);
    }
}

void WebViewServer::catchUp(Viewer &viewer)
{
    viewer.behindUntil.reset();
    // m_sent is the base for the other viewers' next changes, so the lagging viewer rejoins that
    // same base.
    m_sent.now = m_view.now();
    viewer.responder.writeBody(jsonEvent("state", WebViewJson::state(m_sent)));
}

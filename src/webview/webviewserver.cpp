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

namespace {

using Status = QHttpServerResponder::StatusCode;

// Nothing is cached, nothing may frame the page, and the key in a link goes nowhere else.
const std::vector<std::pair<QByteArray, QByteArray>> &guardHeaders()
{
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
    if (!file.open(QIODevice::ReadOnly))
        return guarded(QHttpServerResponse(Status::InternalServerError));
    return guarded(QHttpServerResponse(mimeType + "; charset=utf-8", file.readAll()));
}

QByteArray sseEvent(const char *name, const QByteArray &data)
{
    return QByteArray("event: ") + name + "\ndata: " + data + "\n\n";
}

QByteArray stateEvent(const StationView &view)
{
    return sseEvent("state",
                    QJsonDocument(WebViewJson::state(view)).toJson(QJsonDocument::Compact));
}

} // namespace

WebViewServer::WebViewServer(const StationView &view, QObject *parent)
    : QObject(parent), m_view(view), m_requestTimeout(CappedTcpServer::RequestTimeout)
{
    connect(&view, &StationView::changed, this, &WebViewServer::schedulePush);
    m_heartbeat.setInterval(HeartbeatInterval);
    connect(&m_heartbeat, &QTimer::timeout, this, [this] { send(sseEvent("ping", "{}")); });
}

WebViewServer::~WebViewServer()
{
    stop();
}

std::optional<QString> WebViewServer::start(const WebViewSettings &settings)
{
    stop();
    if (const auto refusal = settings.refusal())
        return refusal;
    m_key = settings.accessKey.toUtf8();
    m_http = std::make_unique<QHttpServer>();
    addRoutes();
    m_listener = new CappedTcpServer(m_requestTimeout, m_http.get());
    if (!m_listener->listen(QHostAddress(settings.address), settings.port)) {
        const QString error = m_listener->errorString();
        stop();
        return QStringLiteral("The web view cannot listen on %1 port %2: %3")
            .arg(settings.address)
            .arg(settings.port)
            .arg(error);
    }
    m_http->bind(m_listener);
    m_port = m_listener->serverPort();
    m_heartbeat.start();
    return std::nullopt;
}

void WebViewServer::stop()
{
    m_heartbeat.stop();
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
    m_http->route(QStringLiteral("/api/calls"), Method::Get,
                  [this](const QHttpServerRequest &request) {
                      return authorized(request) ? json(WebViewJson::state(m_view)) : refused();
                  });
    m_http->route(QStringLiteral("/api/health"), Method::Get,
                  [this](const QHttpServerRequest &request) {
                      if (!authorized(request))
                          return refused();
                      const WebHealth health = m_view.health();
                      return json(WebViewJson::health(health),
                                  health.healthy() ? Status::Ok : Status::ServiceUnavailable);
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
    auto viewer = std::make_unique<Viewer>(Viewer{std::move(responder), nullptr});
    viewer->socket = viewer->responder.socket();
    if (m_listener)
        m_listener->setStreaming(viewer->socket);
    viewer->responder.writeStatusLine(Status::Ok);
    viewer->responder.writeHeader("Content-Type", "text/event-stream; charset=utf-8");
    for (const auto &[name, value] : guardHeaders())
        viewer->responder.writeHeader(name, value);
    viewer->responder.writeBody(QByteArrayLiteral("retry: 2000\n\n") + stateEvent(m_view));
    Viewer *joined = viewer.get();
    connect(viewer->socket, &QTcpSocket::disconnected, this, [this, joined] {
        std::erase_if(m_viewers, [joined](const auto &v) { return v.get() == joined; });
    });
    m_viewers.push_back(std::move(viewer));
    Q_EMIT viewerJoined();
}

// Several changes in one pass of the event loop (a cancel raises two) make one update,
// sent once the station has finished with the message.
void WebViewServer::schedulePush()
{
    if (m_pushPending || m_viewers.empty())
        return;
    m_pushPending = true;
    QTimer::singleShot(0, this, &WebViewServer::pushState);
}

void WebViewServer::pushState()
{
    m_pushPending = false;
    if (m_viewers.empty())
        return;
    send(stateEvent(m_view));
}

void WebViewServer::send(const QByteArray &data)
{
    for (const auto &viewer : m_viewers) {
        if (!viewer->socket)
            continue;
        // A page that stopped reading would make the station hold its updates for ever.
        // Dropped once this pass is over: a socket closing now would change the list.
        if (viewer->socket->bytesToWrite() > MaxUnsentBytes)
            QMetaObject::invokeMethod(viewer->socket, &QTcpSocket::abort, Qt::QueuedConnection);
        else
            viewer->responder.writeBody(data);
    }
}

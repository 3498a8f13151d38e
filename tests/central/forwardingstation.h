#pragma once

// A ward's station without a window that forwards under a name, as a role of its own, and
// optionally serves its web view for its health.
#include "central/centralforwarder.h"
#include "central/centralsettings.h"
#include "runningstation.h"
#include "webview/webview.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTcpServer>

struct ForwardingStation : RunningStation
{
    enum class Web { Off, On };

    ForwardingStation(const QString &name, const QString &connection, Web web = Web::Off)
    {
        engine.store().setText(CentralKey::Enabled, QStringLiteral("true"));
        engine.store().setText(CentralKey::Connection, connection);
        engine.store().setText(CentralKey::Station, name);
        auto service = std::make_unique<CentralForwarder>(engine);
        forwarder = service.get();
        if (web == Web::On) {
            QTcpServer probe;
            probe.listen(QHostAddress::LocalHost);
            webPort = probe.serverPort();
            engine.store().setText(QStringLiteral("Web/Enabled"), QStringLiteral("1"));
            engine.store().setText(QStringLiteral("Web/Port"), QString::number(webPort));
            engine.addService(std::make_unique<WebView>(engine));
        }
        engine.addService(std::move(service));
    }

    // The station's health as a monitoring system reads it: status and body.
    std::pair<int, QJsonObject> health()
    {
        QNetworkAccessManager network;
        std::unique_ptr<QNetworkReply> reply(network.get(
            QNetworkRequest(QUrl(QStringLiteral("http://127.0.0.1:%1/api/health").arg(webPort)))));
        QSignalSpy finished(reply.get(), &QNetworkReply::finished);
        if (!finished.wait(20000))
            return {};
        return {reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(),
                QJsonDocument::fromJson(reply->readAll()).object()};
    }

    CentralForwarder *forwarder = nullptr;
    quint16 webPort = 0;
};

/*
 * Runs a real station with its WebViewServer and talks to the server over loopback. Plain requests
 * go through QNetworkAccessManager. Raw QTcpSocket writes are used where headers, partial requests
 * or the event stream need direct control. The Station helper builds the station, gives the server
 * a LiveCallsView of the engine state and listens on a free port. Tests then send receiver
 * messages and advance the station clock, and read what the server answers or pushes. Other tests
 * cover start-up refusals, the access key, JSON endpoints, write methods, size and time limits,
 * and how CappedTcpServer shares its places between requests and event streams.
 */
#include "engineprobe.h"
#include "intake/clsqueueitems.h"
#include "runningstation.h"
#include "station/settingsstore.h"
#include "station/stationengine.h"
#include "testsettings.h"
#include "webview/accesskey.h"
#include "webview/cappedtcpserver.h"
#include "webview/livecallsview.h"
#include "webview/webview.h"
#include "webview/webviewserver.h"

#include <QDeadlineTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QThread>

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

// The web view served by a station on a real database and a pseudo-terminal receiver.
class tst_WebViewServer : public QObject
{
    Q_OBJECT

private:
    // A running station on a pseudo-terminal with its web view, not yet listening; finished
    // calls stay a minute.
    struct Station : RunningStation
    {
        explicit Station(std::initializer_list<std::pair<const char *, const char *>> names = {})
        {
            // Call points are added before run(), so the station starts with their names known.
            settings.store()->setValue("Settings/AutoRemoveCall", "60");
            for (const auto &[number, name] : names)
                addCallPoint(QLatin1String(number), QString::fromUtf8(name));
            QVERIFY(run());
        }

        // Listens on an ephemeral loopback port.
        std::optional<QString> start(const QString &key = QString())
        {
            WebViewSettings settings;
            settings.enabled = true;
            // Port 0 lets the system choose a free port, read back later through server.port().
            // start returns a refusal message, or nothing on success, which is why tests write
            // QVERIFY(!station.start()).
            settings.port = 0;
            settings.accessKey = key;
            return server.start(settings);
        }

        QUrl url(const QString &path) const
        {
            return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(server.port()).arg(path));
        }

        // A page's event stream, open and counted by the server.
        void openEvents(QTcpSocket &page)
        {
            // The spy exists before connecting, so a quick viewerJoined is not missed. The wait
            // returns only once the server counts the stream.
            QSignalSpy joined(&server, &WebViewServer::viewerJoined);
            page.connectToHost(QHostAddress::LocalHost, server.port());
            QVERIFY(page.waitForConnected());
            page.write("GET /events HTTP/1.1\r\nHost: x\r\n\r\n");
            QVERIFY(joined.wait());
        }

        // Members are built in declaration order, so view exists before the server made from it
        // and is destroyed after it.
        LiveCallsView view{engine.state(), clock};
        WebViewServer server{view};
    };

    struct Reply
    {
        int status = 0;
        QByteArray body;
        QList<QNetworkReply::RawHeaderPair> headers;
        QByteArray header(const QByteArray &name) const
        {
            // Header names match regardless of case, and an absent header gives an empty array.
            for (const auto &[key, value] : headers)
                if (key.compare(name, Qt::CaseInsensitive) == 0)
                    return value;
            return {};
        }
    };

    // keyHeader, when given, is sent as X-Access-Key. A reply that does not finish within 10 s
    // gives status 0, which no real answer has.
    Reply get(const QUrl &url, const QByteArray &keyHeader = QByteArray())
    {
        QNetworkRequest request(url);
        if (!keyHeader.isEmpty())
            request.setRawHeader("X-Access-Key", keyHeader);
        std::unique_ptr<QNetworkReply> reply(m_network.get(request));
        QSignalSpy finished(reply.get(), &QNetworkReply::finished);
        // The reply may already be finished before the spy exists, in which case finished would
        // never be emitted, so isFinished is checked first.
        if (!reply->isFinished() && !finished.wait(10000))
            return {};
        return {reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(),
                reply->readAll(), reply->rawHeaderPairs()};
    }

    QNetworkAccessManager m_network;

private Q_SLOTS:
    void refusesToStart_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("refused");
        // Loopback may run without a key. Any other address, whether a ward's or every address,
        // needs a long enough key, and "secret" is too short. A generated key lets "not an
        // address" fail on the address alone.
        const QString key = AccessKey::generate();
        QTest::newRow("loopback without key") << "127.0.0.1" << QString() << false;
        QTest::newRow("IPv6 loopback without key") << "::1" << QString() << false;
        QTest::newRow("every address without key") << "0.0.0.0" << QString() << true;
        QTest::newRow("ward address without key") << "192.0.2.10" << QString() << true;
        QTest::newRow("every address, short key") << "0.0.0.0"
                                                  << "secret" << true;
        QTest::newRow("not an address") << "station" << key << true;
    }

    void refusesToStart()
    {
        QFETCH(QString, address);
        QFETCH(QString, key);
        QFETCH(bool, refused);
        Station station;
        WebViewSettings settings;
        settings.enabled = true;
        settings.address = address;
        settings.port = 0;
        settings.accessKey = key;
        const auto problem = station.server.start(settings);
        QCOMPARE(bool(problem), refused);
        QCOMPARE(station.server.isListening(), !refused);
        if (problem)
            QVERIFY(!key.size() || !problem->contains(key)); // the key is never repeated
    }

    // The station's web view follows the "Web" section of the settings store.
    void followsTheSettingsStore()
    {
        TestSettings settings;
        SettingsStore store;
        Station station;
        WebView web(station.engine);
        // Listening and then closing finds a port that is free at that moment, which the web view
        // is then told to use.
        QTcpServer probe; // a port nobody uses
        QVERIFY(probe.listen(QHostAddress::LocalHost));
        const quint16 port = probe.serverPort();
        probe.close();

        // With an empty store nothing is refused and nothing listens.
        QVERIFY(!web.apply(store));
        QVERIFY(!web.server().isListening()); // off unless turned on

        store.setText(WebKey::Enabled, QStringLiteral("1"));
        store.setText(WebKey::Port, QString::number(port));
        QVERIFY(!web.apply(store));
        QCOMPARE(web.server().port(), port);

        store.setText(WebKey::Address, QStringLiteral("0.0.0.0"));
        const auto refusal = web.apply(store);
        // Every address without an access key is refused, the refusal names the access key, and
        // the server stops listening rather than keeping its loopback socket.
        QVERIFY(refusal && refusal->contains(QStringLiteral("access key")));
        QVERIFY(!web.server().isListening());

        store.setText(WebKey::Address, QStringLiteral("127.0.0.1"));
        QVERIFY(!web.apply(store));
        // Turning Enabled off is not a refusal, but it closes the listener.
        store.setText(WebKey::Enabled, QStringLiteral("0"));
        QVERIFY(!web.apply(store));
        QVERIFY(!web.server().isListening());
    }

    void generatedKeysAreLongAndDiffer()
    {
        const QString first = AccessKey::generate();
        QVERIFY(first.size() >= AccessKey::MinimumLength);
        // Keys are base64url text and must decode to at least 16 bytes. Two keys made in a row
        // differ.
        QVERIFY(QByteArray::fromBase64(first.toLatin1(), QByteArray::Base64UrlEncoding).size() >=
                16);
        QVERIFY(first != AccessKey::generate());
    }

    void keyIsRequiredWhenSet_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("query");
        QTest::addColumn<QByteArray>("header");
        QTest::addColumn<int>("status");
        const QString key = QStringLiteral("k7Qx9mZ2pL4vN8rT1wY6bA");
        const QString wrong = QStringLiteral("k7Qx9mZ2pL4vN8rT1wY6bB");
        // Each of the four paths gets four refused rows: no key, a wrong key in ?key=, a prefix of
        // the right key, and a wrong key in the header.
        for (const QString &path : {QStringLiteral("/"), QStringLiteral("/api/calls"),
                                    QStringLiteral("/api/health"), QStringLiteral("/events")}) {
            const QByteArray p = path.toUtf8();
            QTest::addRow("%s without key", p.data()) << path << QString() << QByteArray() << 401;
            QTest::addRow("%s wrong key", p.data()) << path << wrong << QByteArray() << 401;
            QTest::addRow("%s key prefix", p.data()) << path << key.left(10) << QByteArray() << 401;
            QTest::addRow("%s wrong header", p.data())
                << path << QString() << wrong.toUtf8() << 401;
        }
        // The right key works either as the key query parameter or as the X-Access-Key header.
        QTest::newRow("page, right key") << "/" << key << QByteArray() << 200;
        QTest::newRow("calls, right key") << "/api/calls" << key << QByteArray() << 200;
        QTest::newRow("calls, right header") << "/api/calls" << QString() << key.toUtf8() << 200;
        QTest::newRow("health, right header") << "/api/health" << QString() << key.toUtf8() << 200;
        QTest::newRow("events, right key") << "/events" << key << QByteArray() << 200;
        QTest::newRow("events, right header") << "/events" << QString() << key.toUtf8() << 200;
    }

    void keyIsRequiredWhenSet()
    {
        QFETCH(QString, path);
        QFETCH(QString, query);
        QFETCH(QByteArray, header);
        QFETCH(int, status);
        Station station;
        QVERIFY(!station.start(QStringLiteral("k7Qx9mZ2pL4vN8rT1wY6bA")));
        if (path == u"/events") {
            // The stream stays open when accepted; a refusal is an ordinary 401 response.
            QTcpSocket socket;
            socket.connectToHost(QHostAddress::LocalHost, station.server.port());
            QVERIFY(socket.waitForConnected());
            // The query and header are added only when the row gives them. Only the status line is
            // read, because an accepted stream never ends.
            socket.write(
                "GET /events" + (query.isEmpty() ? QByteArray() : "?key=" + query.toUtf8()) +
                " HTTP/1.1\r\nHost: x\r\n" +
                (header.isEmpty() ? QByteArray() : "X-Access-Key: " + header + "\r\n") + "\r\n");
            QTRY_VERIFY(socket.canReadLine());
            QVERIFY(socket.readLine().startsWith("HTTP/1.1 " + QByteArray::number(status)));
            return;
        }
        QUrl url = station.url(path);
        if (!query.isEmpty())
            url.setQuery(QStringLiteral("key=") + query);
        const Reply reply = get(url, header);
        QCOMPARE(reply.status, status);
        // Every answer, 401 or 200, forbids caching and framing.
        QCOMPARE(reply.header("Cache-Control"), QByteArray("no-store"));
        QCOMPARE(reply.header("X-Frame-Options"), QByteArray("DENY"));
        QVERIFY(reply.header("Content-Security-Policy").contains("frame-ancestors 'none'"));
        // A refused request must not carry call data in its body.
        if (status == 401)
            QVERIFY(!reply.body.contains("\"assist\""));
    }

    void callsAndHealthAsJson()
    {
        Station station{{"0012", "Room 12 <b>Bed</b>"}};
        QVERIFY(!station.start());
        // An assist call at 0012 and a normal call at 0003 arrive. After 30 clock seconds 0003 is
        // cancelled, so the normal list holds one finished call 30000 ms long.
        station.send("NA0012\rNN0003\r");
        station.clock.advance(30);
        station.send("NC0003\r");

        const Reply calls = get(station.url(QStringLiteral("/api/calls")));
        QCOMPARE(calls.status, 200);
        QCOMPARE(calls.header("Content-Type"), QByteArray("application/json"));
        const QJsonObject state = QJsonDocument::fromJson(calls.body).object();
        const QJsonObject assist = state[u"assist"].toArray().at(0).toObject();
        QCOMPARE(assist[u"number"].toString(), QStringLiteral("0012"));
        // The name, markup included, comes back exactly as it was stored.
        QCOMPARE(assist[u"name"].toString(), QStringLiteral("Room 12 <b>Bed</b>"));
        QVERIFY(assist[u"end"].isNull());
        QCOMPARE(assist[u"startText"].toString(), QStringLiteral("14/03/2026  10:00:00 AM"));
        QCOMPARE(assist[u"state"].toString(), QStringLiteral("reminder"));
        const QJsonObject normal = state[u"normal"].toArray().at(0).toObject();
        QCOMPARE(normal[u"state"].toString(), QStringLiteral("finished"));
        QCOMPARE(normal[u"end"].toInteger() - normal[u"start"].toInteger(), 30000);
        QCOMPARE(state[u"counts"][u"standard"].toInt(), 1);
        QCOMPARE(state[u"counts"][u"total"].toInt(), 1);

        const Reply health = get(station.url(QStringLiteral("/api/health")));
        QCOMPARE(health.status, 200);
        const QJsonObject h = QJsonDocument::fromJson(health.body).object();
        QCOMPARE(h[u"healthy"].toBool(), true);
        QCOMPARE(h[u"receiver"][u"state"].toString(), QStringLiteral("open"));
        QCOMPARE(h[u"receiver"][u"lastMessageAgeSeconds"].toInt(), 0);
        QCOMPARE(h[u"database"][u"writable"].toBool(), true);
        QCOMPARE(h[u"database"][u"heldWrites"].toInt(), 0);
        QVERIFY(!h[u"version"].toString().isEmpty());

        station.engine.closeReceiver();
        const Reply closed = get(station.url(QStringLiteral("/api/health")));
        // With the receiver closed, health answers 503 and its body still reports the receiver
        // state.
        QCOMPARE(closed.status, 503);
        QCOMPARE(QJsonDocument::fromJson(closed.body)[u"receiver"][u"state"].toString(),
                 QStringLiteral("closed"));
    }

    void nothingIsWritable_data()
    {
        QTest::addColumn<QByteArray>("method");
        QTest::newRow("POST") << QByteArray("POST");
        QTest::newRow("PUT") << QByteArray("PUT");
        QTest::newRow("DELETE") << QByteArray("DELETE");
    }

    void nothingIsWritable()
    {
        QFETCH(QByteArray, method);
        Station station;
        QVERIFY(!station.start());
        QNetworkRequest request(station.url(QStringLiteral("/api/calls")));
        // The body is a receiver message. A 404 and an empty normal queue show that no method
        // writes through the web view.
        std::unique_ptr<QNetworkReply> reply(
            m_network.sendCustomRequest(request, method, QByteArray("NN0001\r")));
        QSignalSpy finished(reply.get(), &QNetworkReply::finished);
        QVERIFY(finished.wait());
        QCOMPARE(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 404);
        QCOMPARE(station.engine.state().count(clsQueueItems::NormalQueue), 0);
    }

    void pushesEveryChangeToOpenPages()
    {
        Station station;
        QVERIFY(!station.start());
        QTcpSocket page;
        station.openEvents(page);
        QByteArray stream;
        // The first event on a stream is a whole "state". Each retry appends what has arrived,
        // since the data may come in pieces.
        QTRY_VERIFY((stream += page.readAll()).contains("event: state"));
        QVERIFY(stream.contains("text/event-stream"));
        QVERIFY(stream.contains("\"assist\":[]"));

        station.send("NN0007\r");
        QTRY_VERIFY((stream += page.readAll()).contains("\"number\":\"0007\""));

        // A call passing its thresholds changes nothing in the queue, yet the pages hear of it.
        station.settings.store()->setValue("Settings/NormalReminderAfter", "10");
        station.settings.store()->setValue("Settings/NormalEscalateAfter", "20");
        station.engine.readSettings();
        for (const QByteArray state : {"\"state\":\"reminder\"", "\"state\":\"escalated\""}) {
            // Each round advances 10 s and runs the alarm check through EngineProbe, so the
            // reminder shows first and escalation second.
            station.clock.advance(10);
            EngineProbe::onEngine(station.engine, [](StationEngine &engine) {
                EngineProbe::waitingAlarms(engine).check();
            });
            QTRY_VERIFY((stream += page.readAll()).contains(state));
        }

        page.disconnectFromHost();
        // The viewer count must fall to 0 once the socket closes.
        QTRY_COMPARE(station.server.viewerCount(), 0);
        station.send("NC0007\r"); // nobody to write to: nothing breaks
    }

    // Calls that come together reach a page together, as what changed, not the whole state.
    void aBurstReachesPagesAsOneChange()
    {
        Station station;
        QVERIFY(!station.start());
        QTcpSocket page;
        station.openEvents(page);
        QByteArray stream;
        QTRY_VERIFY((stream += page.readAll()).contains("event: state"));

        QByteArray burst;
        // Forty normal calls, points 0001 to 0040, sent in one write.
        for (int number = 1; number <= 40; ++number)
            burst += QStringLiteral("NN%1\r").arg(number, 4, 10, QLatin1Char('0')).toLatin1();
        QVERIFY(station.receiver.write(burst));
        // The engine takes them all before this thread hears of any.
        const auto queued = [&station] {
            return EngineProbe::onEngine(station.engine, [](StationEngine &engine) {
                return EngineProbe::queue(engine).Count(clsQueueItems::NormalQueue);
            });
        };
        const QDeadlineTimer limit(std::chrono::seconds(60));
        // QThread::msleep blocks without running events, so this thread handles none of the
        // server's notifications until all 40 calls are queued.
        while (queued() < 40 && !limit.hasExpired())
            QThread::msleep(10);
        QCOMPARE(queued(), 40);

        QTRY_VERIFY((stream += page.readAll()).contains("\"number\":\"0040\""));
        // The page must get exactly one "changes" event, after the single initial "state".
        QCOMPARE(stream.count("event: changes"), 1);
        QCOMPARE(stream.count("event: state"), 1);
        // The initial state held no calls, so forty "number" keys means each call was sent once,
        // with no whole state sent again.
        QCOMPARE(stream.count("\"number\""), 40);
    }

    void oversizedRequestIsDropped()
    {
        Station station;
        QVERIFY(!station.start());
        QTcpSocket client;
        client.connectToHost(QHostAddress::LocalHost, station.server.port());
        QVERIFY(client.waitForConnected());
        // Announces ten million bytes. The server must close the connection before the body is all
        // sent.
        client.write("POST /api/calls HTTP/1.1\r\nHost: x\r\nContent-Length: 10000000\r\n\r\n");
        const QByteArray chunk(64 * 1024, 'x');
        // At most 20 chunks of 64 KiB, stopping as soon as the socket is no longer connected.
        for (int i = 0; i < 20 && client.state() == QAbstractSocket::ConnectedState; ++i) {
            client.write(chunk);
            QTest::qWait(10);
        }
        QTRY_COMPARE(client.state(), QAbstractSocket::UnconnectedState);
    }

    // A request that does not arrive whole in time loses its connection, and so does a
    // connection waiting for a next request; an open event stream waits for nothing.
    void incompleteRequestsAreDropped()
    {
        Station station;
        // A 200 ms timeout keeps the test short.
        station.server.setRequestTimeout(std::chrono::milliseconds(200));
        QVERIFY(!station.start());
        QTcpSocket page;
        station.openEvents(page);

        // Three clients: a request missing its closing blank line, a connection that sends
        // nothing, and a complete request for /app.css that is answered and then sits idle waiting
        // for a next request.
        const QByteArray kinds[] = {"GET /api/calls HTTP/1.1\r\nHost: x\r\n", "",
                                    "GET /app.css HTTP/1.1\r\nHost: x\r\n\r\n"};
        std::vector<std::unique_ptr<QTcpSocket>> clients;
        for (const QByteArray &request : kinds) {
            clients.push_back(std::make_unique<QTcpSocket>());
            clients.back()->connectToHost(QHostAddress::LocalHost, station.server.port());
            QVERIFY(clients.back()->waitForConnected());
            clients.back()->write(request);
        }
        QByteArray answer;
        // The last client's answer shows that a complete request is served before its idle
        // connection is dropped.
        QTRY_VERIFY((answer += clients.back()->readAll()).startsWith("HTTP/1.1 200"));
        for (const auto &client : clients)
            QTRY_COMPARE_WITH_TIMEOUT(client->state(), QAbstractSocket::UnconnectedState, 30000);

        // Open longer than the others were, the page still hears the station.
        QCOMPARE(page.state(), QAbstractSocket::ConnectedState);
        QByteArray stream;
        station.send("NN0007\r");
        QTRY_VERIFY((stream += page.readAll()).contains("\"number\":\"0007\""));
    }

    // Connections that never finish their request cannot keep a page out: a newcomer takes
    // the place of the oldest of them, and an open event stream keeps its own.
    void hangingRequestsLeaveRoomForPages()
    {
        Station station;
        // A ten-minute timeout means no hanging connection times out, so only the cap can close
        // them.
        station.server.setRequestTimeout(std::chrono::minutes(10));
        QVERIFY(!station.start());
        QTcpSocket page;
        station.openEvents(page);

        constexpr int Hanging = 300;
        std::vector<std::unique_ptr<QTcpSocket>> clients;
        for (int i = 0; i < Hanging; ++i) {
            clients.push_back(std::make_unique<QTcpSocket>());
            clients.back()->connectToHost(QHostAddress::LocalHost, station.server.port());
            // Each connection attempt is settled before the next starts, so the connections reach
            // the server in order.
            QTRY_VERIFY(clients.back()->state() != QAbstractSocket::HostLookupState &&
                        clients.back()->state() != QAbstractSocket::ConnectingState);
            clients.back()->write("GET /api/calls HTTP/1.1\r\nHost: x\r\n");
        }
        const auto closed = [&clients] {
            return std::count_if(clients.begin(), clients.end(), [](const auto &client) {
                return client->state() == QAbstractSocket::UnconnectedState;
            });
        };
        // Every place is taken: the page's stream and the rest hanging.
        QTRY_COMPARE_WITH_TIMEOUT(closed(), Hanging + 1 - CappedTcpServer::MaxConnections, 30000);

        // A new request still gets 200, because it takes the place of the oldest hanging
        // connection.
        QCOMPARE(get(station.url(QStringLiteral("/api/calls"))).status, 200);
        QCOMPARE(page.state(), QAbstractSocket::ConnectedState);
    }

    // Open pages hold a share of the places only. With the cap's worth of pages opened, the
    // oldest pages of the busiest address give way to the newer, a page of another address
    // keeps its stream, and a monitoring system's health request and a new page are answered.
    void openPagesLeaveRoomForRequests()
    {
        Station station;
        QVERIFY(!station.start());
        // The health status is taken first, whatever it is, so later answers can be compared with
        // it. A status of 0 would mean no answer at all.
        const int health = get(station.url(QStringLiteral("/api/health"))).status;
        QVERIFY(health != 0);
        QTcpSocket otherAddress;
        QVERIFY(otherAddress.bind(QHostAddress(QStringLiteral("127.0.0.2"))));
        station.openEvents(otherAddress);
        std::vector<std::unique_ptr<QTcpSocket>> pages;
        for (int i = 0; i < CappedTcpServer::MaxConnections; ++i) {
            pages.push_back(std::make_unique<QTcpSocket>());
            station.openEvents(*pages.back());
        }
        const auto open = [&pages](size_t from, size_t to) {
            return std::count_if(pages.begin() + from, pages.begin() + to, [](const auto &page) {
                return page->state() == QAbstractSocket::ConnectedState;
            });
        };
        // All pages plus otherAddress, less MaxStreams, give way from the front. With 10 pages and
        // a MaxStreams of 4, for example, the first 7 pages close.
        const size_t gaveWay = pages.size() + 1 - CappedTcpServer::MaxStreams;
        QTRY_COMPARE(open(0, gaveWay), 0);
        QCOMPARE(open(gaveWay, pages.size()), qsizetype(pages.size() - gaveWay));
        QCOMPARE(otherAddress.state(), QAbstractSocket::ConnectedState);
        // The count settles at MaxStreams: the newest pages plus otherAddress.
        QTRY_COMPARE(station.server.viewerCount(), CappedTcpServer::MaxStreams);

        // Repeated five times, so success does not hang on one freed place.
        for (int i = 0; i < 5; ++i) {
            QCOMPARE(get(station.url(QStringLiteral("/api/health"))).status, health);
            QCOMPARE(get(station.url(QStringLiteral("/"))).status, 200);
        }
        // The pages kept hear the station as before.
        QByteArray stream;
        station.send("NN0007\r");
        // The newest page still gets pushes after the others were closed.
        QTRY_VERIFY((stream += pages.back()->readAll()).contains("\"number\":\"0007\""));
    }
};

QTEST_GUILESS_MAIN(tst_WebViewServer)
#include "tst_webviewserver.moc"

// Stations forwarding to one central server: every call exactly once with its latest end
// time, the audit log and each ward's own directory, while the station records as always.
#include "base/version.h"
#include "central/centralforwarder.h"
#include "central/centralschema.h"
#include "central/centralsettings.h"
#include "centralsite.h"
#include "databaseholder.h"
#include "runningstation.h"
#include "webview/webview.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTcpServer>
#include <QTest>

namespace {

// A station without a window that forwards under a name, as a role of its own.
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
            engine.addService(std::make_unique<WebView>(engine, forwarder));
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

constexpr int Patience = 30000;

} // namespace

class tst_CentralForwarder : public QObject
{
    Q_OBJECT

    CentralSite m_site;

private Q_SLOTS:
    void initTestCase()
    {
        CORVALO_REQUIRE_SERVICE(PostgresServer::available(),
                                "PostgreSQL 15 and libqt6sql6-psql are needed");
        QVERIFY(m_site.start());
        QVERIFY(m_site.server.addStationRole(QStringLiteral("ward_a")));
        QVERIFY(m_site.server.addStationRole(QStringLiteral("ward_b")));
    }

    void twoWardsForwardEveryCallOnce()
    {
        ForwardingStation a(QStringLiteral("Ward A"), m_site.connection(QStringLiteral("ward_a")));
        a.addCallPoint(QStringLiteral("0012"), QStringLiteral("Room 12 East"));
        ForwardingStation b(QStringLiteral("Ward B"), m_site.connection(QStringLiteral("ward_b")));
        b.addCallPoint(QStringLiteral("0012"), QStringLiteral("Lounge West"));
        QVERIFY(a.run());
        QVERIFY(b.run());

        a.send("NN0012\r");
        b.send("NA0012\r");
        a.clock.advance(100);
        a.send("NC0012\r");
        a.send("NN0003\r");
        QVERIFY(m_site.comesToHoldAllOf(QStringLiteral("Ward A"), a.databasePath(), Patience));
        QVERIFY(m_site.comesToHoldAllOf(QStringLiteral("Ward B"), b.databasePath(), Patience));
        QCOMPARE(m_site.centralCalls(QStringLiteral("Ward A")),
                 (QStringList{"1|0012|Room 12 East|NN|2026-03-14 10:00:00|2026-03-14 10:01:40",
                              "2|0003|0003|NN|2026-03-14 10:01:40|"}));
        QCOMPARE(m_site.centralCalls(QStringLiteral("Ward B")),
                 QStringList{"1|0012|Lounge West|NA|2026-03-14 10:00:00|"});
        QCOMPARE(m_site.centralPoints(QStringLiteral("Ward A")), QStringList{"0012|Room 12 East"});
        QCOMPARE(m_site.centralPoints(QStringLiteral("Ward B")), QStringList{"0012|Lounge West"});
        QTRY_COMPARE_WITH_TIMEOUT(a.forwarder->status().state, CentralLinkStatus::State::Up,
                                  Patience);
    }

    // A first attempt that finds the station's database busy is not the last: once the link
    // is up, the calls recorded later are forwarded too.
    void forwardsOnAfterABusyStart()
    {
        QVERIFY(m_site.server.addStationRole(QStringLiteral("ward_d")));
        ForwardingStation station(QStringLiteral("Ward D"),
                                  m_site.connection(QStringLiteral("ward_d")));
        station.engine.store().setText(CentralKey::Enabled, QStringLiteral("false"));
        QVERIFY(station.run());
        {
            DatabaseHolder holder(station.databasePath());
            station.engine.store().setText(CentralKey::Enabled, QStringLiteral("true"));
            station.engine.applyServices();
            QTRY_VERIFY_WITH_TIMEOUT(
                station.forwarder->status().problem.contains(QLatin1String("outbox")), Patience);
        }
        QTRY_COMPARE_WITH_TIMEOUT(station.forwarder->status().state, CentralLinkStatus::State::Up,
                                  Patience);
        station.send("NN0012\r");
        QVERIFY(
            m_site.comesToHoldAllOf(QStringLiteral("Ward D"), station.databasePath(), Patience));
    }

    void healthTellsTheLinkAndAnOldBacklog()
    {
        QVERIFY(m_site.server.addStationRole(QStringLiteral("ward_h")));
        ForwardingStation station(QStringLiteral("Ward H"),
                                  m_site.connection(QStringLiteral("ward_h")),
                                  ForwardingStation::Web::On);
        station.engine.store().setText(CentralKey::MaxBacklogAge, QStringLiteral("1"));
        QVERIFY(m_site.server.stop());
        QVERIFY(station.run());
        station.send("NN0012\r");

        // Waiting longer than allowed: unhealthy, though the station itself is well.
        QTRY_COMPARE_WITH_TIMEOUT(station.health().first, 503, Patience);
        const QJsonObject down = station.health().second;
        QCOMPARE(down[u"receiver"][u"state"].toString(), QStringLiteral("open"));
        QCOMPARE(down[u"central"][u"state"].toString(), QStringLiteral("down"));
        QCOMPARE(down[u"central"][u"station"].toString(), QStringLiteral("Ward H"));
        QVERIFY(down[u"central"][u"backlog"].toInt() >= 1);
        QVERIFY(down[u"central"][u"oldestUnsentAgeSeconds"].toInt() > 1);
        QVERIFY(
            down[u"central"][u"problem"].toString().contains(QLatin1String("cannot be reached")));

        QVERIFY(m_site.server.start());
        QTRY_COMPARE_WITH_TIMEOUT(station.health().first, 200, Patience);
        const QJsonObject up = station.health().second;
        QCOMPARE(up[u"central"][u"state"].toString(), QStringLiteral("up"));
        QCOMPARE(up[u"central"][u"backlog"].toInt(), 0);
        QVERIFY(up[u"central"][u"oldestUnsentAgeSeconds"].isNull());
    }

    // Every few seconds (here every second) the station tells the central server that it is
    // alive, how its receiver is and when it last heard from it, in a row only its own role
    // may write.
    void heartbeatTellsTheReceiverInARowOfItsOwn()
    {
        QVERIFY(m_site.server.addStationRole(QStringLiteral("ward_e")));
        QVERIFY(m_site.server.addStationRole(QStringLiteral("ward_f")));
        QVERIFY(m_site.server.addReaderRole(QStringLiteral("reader_e")));
        ForwardingStation station(QStringLiteral("Ward E"),
                                  m_site.connection(QStringLiteral("ward_e")));
        station.engine.store().setText(CentralKey::HeartbeatInterval, QStringLiteral("1"));
        QVERIFY(station.run());
        const QString beat =
            QStringLiteral("SELECT receiver_state, version, last_message IS NULL, beat_at, "
                           "running_since <= beat_at FROM corvalo.heartbeats "
                           "WHERE station = 'Ward E'");
        // The first may come before the receiver's port is open.
        QTRY_COMPARE_WITH_TIMEOUT(m_site.server.rows(beat).value(0).value(0).toString(),
                                  QStringLiteral("open"), Patience);
        const QVariantList first = m_site.server.rows(beat).value(0);
        QCOMPARE(first.value(1).toString(), Version::text());
        QCOMPARE(first.value(2).toBool(), true);
        QCOMPARE(first.value(4).toBool(), true);
        station.send("NN0012\r");
        QTRY_VERIFY_WITH_TIMEOUT(!m_site.server.rows(beat).value(0).value(2).toBool(), Patience);
        QTRY_VERIFY_WITH_TIMEOUT(m_site.server.rows(beat).value(0).value(3).toDateTime() >
                                     first.value(3).toDateTime(),
                                 Patience);

        // Another ward's role neither changes it nor writes one under its name.
        QVERIFY(m_site.server.executeAs(
            QStringLiteral("ward_f"),
            QStringLiteral("UPDATE corvalo.heartbeats SET receiver_state = 'lost'")));
        QString error;
        QVERIFY(!m_site.server.executeAs(
            QStringLiteral("ward_f"),
            QStringLiteral("INSERT INTO corvalo.heartbeats (station, receiver_state, version) "
                           "VALUES ('Ward E', 'lost', '0') ON CONFLICT (station) DO UPDATE SET "
                           "receiver_state = 'lost'"),
            &error));
        QVERIFY2(error.contains(QLatin1String("row-level security")), qPrintable(error));
        // A reader reads every heartbeat and writes none.
        QVERIFY(m_site.server.executeAs(QStringLiteral("reader_e"),
                                        QStringLiteral("SELECT * FROM corvalo.heartbeats")));
        QVERIFY(!m_site.server.executeAs(
            QStringLiteral("reader_e"),
            QStringLiteral("UPDATE corvalo.heartbeats SET receiver_state = 'lost'"), &error));
        QVERIFY2(error.contains(QLatin1String("permission denied")), qPrintable(error));
        QCOMPARE(m_site.server.rows(beat).value(0).value(0).toString(), QStringLiteral("open"));
    }

    // A central database a station of the first version made: the next station to connect
    // brings it up to date and keeps every row it held.
    void upgradesADatabaseOfTheFirstVersion()
    {
        QVERIFY(m_site.server.addStationRole(QStringLiteral("ward_u")));
        ForwardingStation station(QStringLiteral("Ward U"),
                                  m_site.connection(QStringLiteral("ward_u")));
        QVERIFY(station.run());
        station.send("NN0012\r");
        QVERIFY(
            m_site.comesToHoldAllOf(QStringLiteral("Ward U"), station.databasePath(), Patience));
        station.engine.store().setText(CentralKey::Enabled, QStringLiteral("false"));
        station.engine.applyServices();
        const QStringList calls = m_site.centralCalls(QStringLiteral("Ward U"));
        for (const char *statement :
             {"DROP TABLE corvalo.heartbeats", "DROP TRIGGER calls_changed ON corvalo.calls",
              "DROP TRIGGER call_written ON corvalo.calls", "DROP FUNCTION corvalo.calls_changed()",
              "DROP FUNCTION corvalo.call_written()", "DROP INDEX corvalo.calls_open",
              "ALTER TABLE corvalo.calls DROP COLUMN changed",
              "UPDATE corvalo.schema_version SET version = 1"})
            QVERIFY(m_site.server.execute(QLatin1String(statement)));

        station.engine.store().setText(CentralKey::Enabled, QStringLiteral("true"));
        station.engine.applyServices();
        QTRY_COMPARE_WITH_TIMEOUT(
            m_site.server.rows(QStringLiteral("SELECT version FROM corvalo.schema_version")),
            (QList<QVariantList>{{CentralSchema::Version}}), Patience);
        QTRY_COMPARE_WITH_TIMEOUT(
            m_site.server.rows(QStringLiteral("SELECT count(*) FROM corvalo.heartbeats WHERE "
                                              "station = 'Ward U'")),
            (QList<QVariantList>{{1}}), Patience);
        QCOMPARE(m_site.centralCalls(QStringLiteral("Ward U")), calls);
        station.send("NC0012\r");
        QVERIFY(
            m_site.comesToHoldAllOf(QStringLiteral("Ward U"), station.databasePath(), Patience));
    }
};

QTEST_GUILESS_MAIN(tst_CentralForwarder)
#include "tst_centralforwarder.moc"

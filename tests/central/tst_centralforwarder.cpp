// Stations forwarding to one central server: every call exactly once with its latest end
// time, the audit log and each ward's own directory, while the station records as always.
#include "central/centralforwarder.h"
#include "central/centralsettings.h"
#include "centralsite.h"
#include "runningstation.h"

#include <QCoreApplication>
#include <QTest>

namespace {

// A station without a window that forwards under a name, as a role of its own.
struct ForwardingStation : RunningStation
{
    ForwardingStation(const QString &name, const QString &connection)
    {
        engine.store().setText(CentralKey::Enabled, QStringLiteral("true"));
        engine.store().setText(CentralKey::Connection, connection);
        engine.store().setText(CentralKey::Station, name);
        auto service = std::make_unique<CentralForwarder>(engine);
        forwarder = service.get();
        engine.addService(std::move(service));
    }

    CentralForwarder *forwarder = nullptr;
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
        if (!PostgresServer::available())
            QSKIP("PostgreSQL 15 and libqt6sql6-psql are needed");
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
        QTRY_VERIFY_WITH_TIMEOUT(m_site.holdsAllOf(QStringLiteral("Ward A"), a.databasePath()),
                                 Patience);
        QTRY_VERIFY_WITH_TIMEOUT(m_site.holdsAllOf(QStringLiteral("Ward B"), b.databasePath()),
                                 Patience);
        QCOMPARE(m_site.centralCalls(QStringLiteral("Ward A")),
                 (QStringList{"1|0012|Room 12 East|NN|2026-03-14 10:00:00|2026-03-14 10:01:40",
                              "2|0003|0003|NN|2026-03-14 10:01:40|"}));
        QCOMPARE(m_site.centralCalls(QStringLiteral("Ward B")),
                 QStringList{"1|0012|Lounge West|NA|2026-03-14 10:00:00|"});
        QCOMPARE(m_site.centralPoints(QStringLiteral("Ward A")), QStringList{"0012|Room 12 East"});
        QCOMPARE(m_site.centralPoints(QStringLiteral("Ward B")), QStringList{"0012|Lounge West"});
        QCOMPARE(a.forwarder->status().state, CentralLinkStatus::State::Up);
    }
};

QTEST_GUILESS_MAIN(tst_CentralForwarder)
#include "tst_centralforwarder.moc"

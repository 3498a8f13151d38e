// A central server that stops answering without closing its connections (its processes
// stopped, as on a hung machine): the station shows and records every call meanwhile, a
// change of the link's settings and the station's close return at once, the link says the
// server is out of reach, and once it answers again every call arrives, once.
#include "centralsite.h"
#include "forwardingstation.h"
#include "intake/clsqueueitems.h"

#include <QElapsedTimer>
#include <QTest>

#include <memory>

namespace {

constexpr int Patience = 90000;
// Far more than either takes, far less than forever.
constexpr qint64 ReturnsWithinMs = 30000;

} // namespace

class tst_CentralStall : public QObject
{
    Q_OBJECT

    CentralSite m_site;

private Q_SLOTS:
    void initTestCase()
    {
        CORVALO_REQUIRE_SERVICE(PostgresServer::available(),
                                "PostgreSQL 15 and libqt6sql6-psql are needed");
        QVERIFY(m_site.start());
        QVERIFY(m_site.server.addStationRole(QStringLiteral("ward_z")));
    }

    void aServerThatStopsAnsweringHoldsNothingUp()
    {
        const QString ward = QStringLiteral("Ward Z");
        auto station = std::make_unique<ForwardingStation>(
            ward, m_site.connection(QStringLiteral("ward_z")));
        QVERIFY(station->run());
        station->send("NN0012\r");
        QVERIFY(m_site.comesToHoldAllOf(ward, station->databasePath(), Patience));

        QVERIFY(m_site.server.freeze());
        // The link's next batch waits on the server; the calls go on.
        station->send("NN0013\r");
        station->send("NA0014\r");
        QCOMPARE(station->engine.state().count(clsQueueItems::NormalQueue), 2);
        QCOMPARE(station->engine.state().count(clsQueueItems::AssistQueue), 1);
        QTRY_COMPARE_WITH_TIMEOUT(station->forwarder->status().state,
                                  CentralLinkStatus::State::Down, Patience);
        station->send("NC0012\r");

        QElapsedTimer applying;
        applying.start();
        station->engine.store().setText(CentralKey::HeartbeatInterval, QStringLiteral("2"));
        station->engine.applyServices();
        QVERIFY2(applying.elapsed() < ReturnsWithinMs, qPrintable(QString::number(applying.elapsed())));

        QVERIFY(m_site.server.thaw());
        QVERIFY(m_site.comesToHoldAllOf(ward, station->databasePath(), Patience));
        QTRY_COMPARE_WITH_TIMEOUT(station->forwarder->status().state,
                                  CentralLinkStatus::State::Up, Patience);

        // Closed while the server is stopped again, with a batch waiting on it.
        QVERIFY(m_site.server.freeze());
        station->send("NN0015\r");
        QElapsedTimer closing;
        closing.start();
        station.reset();
        QVERIFY2(closing.elapsed() < ReturnsWithinMs, qPrintable(QString::number(closing.elapsed())));
        QVERIFY(m_site.server.thaw());
    }
};

QTEST_GUILESS_MAIN(tst_CentralStall)
#include "tst_centralstall.moc"

// Faults of the central link, each met by a ward's station run as the program: the central
// server crashing in a storm of calls, the station killed between a central commit and its
// own mark, the server out of reach at the start, a wrong password, and a role writing
// another station's rows. After each, the central rows are the station's rows, none missing
// and none twice.
#include "centralsite.h"
#include "stationprocess.h"

#include <QTest>

namespace {

constexpr int Patience = 60000;

enum class Fault {
    ServerCrashInStorm,
    KilledBeforeMark,
    UnreachableAtStart,
    WrongPassword,
    OtherStationsRows
};

// Calls on `count` call points from `first` on, each started and then cancelled.
QByteArray storm(int first, int count)
{
    QByteArray text;
    for (int i = first; i < first + count; ++i)
        text += QStringLiteral("NN%1\r").arg(i % 10000, 4, 10, QLatin1Char('0')).toLatin1();
    for (int i = first; i < first + count; ++i)
        text += QStringLiteral("NC%1\r").arg(i % 10000, 4, 10, QLatin1Char('0')).toLatin1();
    return text;
}

} // namespace

class tst_CentralFaults : public QObject
{
    Q_OBJECT

    CentralSite m_site;

private Q_SLOTS:
    void initTestCase()
    {
        CORVALO_REQUIRE_SERVICE(PostgresServer::available(),
                                "PostgreSQL 15 and libqt6sql6-psql are needed");
        QVERIFY(m_site.start());
    }

    // A row that failed half-way leaves the server as the next one needs it.
    void init()
    {
        if (!m_site.server.isRunning())
            QVERIFY(m_site.server.start());
    }

    void faults_data()
    {
        QTest::addColumn<Fault>("fault");
        QTest::newRow("server crash in a storm") << Fault::ServerCrashInStorm;
        QTest::newRow("killed between the central commit and the mark") << Fault::KilledBeforeMark;
        QTest::newRow("server out of reach at the start") << Fault::UnreachableAtStart;
        QTest::newRow("wrong password") << Fault::WrongPassword;
        QTest::newRow("another station's rows") << Fault::OtherStationsRows;
    }

    void faults()
    {
        QFETCH(const Fault, fault);
        const QString role = QStringLiteral("ward_%1").arg(int(fault));
        const QString name = QStringLiteral("Ward %1").arg(int(fault));
        QVERIFY(m_site.server.addStationRole(role));
        StationProcess station(name, m_site.connection(role));

        switch (fault) {
        case Fault::ServerCrashInStorm: {
            QVERIFY(station.start());
            QTRY_VERIFY_WITH_TIMEOUT(station.recording(), Patience);
            QVERIFY(station.send(storm(0, 100)));
            QTRY_VERIFY_WITH_TIMEOUT(!m_site.centralCalls(name).isEmpty(), Patience);
            QVERIFY(m_site.server.crash());
            QVERIFY(station.send(storm(100, 100)));
            QTRY_VERIFY_WITH_TIMEOUT(station.log().contains(QLatin1String("out of reach")),
                                     Patience);
            QTRY_COMPARE_WITH_TIMEOUT(station.recordedCalls(), 200, Patience);
            QVERIFY(m_site.server.start());
            break;
        }
        case Fault::KilledBeforeMark: {
            // Calls recorded while the server is away wait in the outbox; the first central
            // commit of the next start carries them, and the process dies right after it.
            QVERIFY(m_site.server.stop());
            QVERIFY(station.start());
            QTRY_VERIFY_WITH_TIMEOUT(station.log().contains(QLatin1String("out of reach")),
                                     Patience);
            QVERIFY(station.send(storm(0, 20)));
            QTRY_COMPARE_WITH_TIMEOUT(station.recordedCalls(), 20, Patience);
            station.stop();
            QVERIFY(m_site.server.start());
            QVERIFY(station.start({QStringLiteral("CORVALO_CENTRAL_TEST_KILL_AFTER_COMMIT=1")}));
            QTRY_VERIFY_WITH_TIMEOUT(station.killed(), Patience);
            QCOMPARE(m_site.centralCalls(name).size(), 20);
            QVERIFY(station.outbox() > 0); // committed there, not marked here
            QVERIFY(station.start());
            QTRY_VERIFY_WITH_TIMEOUT(station.recording(), Patience);
            break;
        }
        case Fault::UnreachableAtStart: {
            // Its calls go into the outbox once the link has started, and has found the
            // server away.
            QVERIFY(m_site.server.stop());
            QVERIFY(station.start());
            QTRY_VERIFY_WITH_TIMEOUT(station.log().contains(QLatin1String("out of reach")),
                                     Patience);
            QVERIFY(station.send("NN0012\rNA0013\r"));
            QTRY_COMPARE_WITH_TIMEOUT(station.recordedCalls(), 2, Patience);
            // Started again while it is away: the outage is told with what waits.
            station.stop();
            QVERIFY(station.start());
            QTRY_VERIFY_WITH_TIMEOUT(
                station.log().contains(QLatin1String("2 call(s) wait to be sent")), Patience);
            QVERIFY(m_site.server.start());
            QTRY_VERIFY_WITH_TIMEOUT(station.log().contains(QLatin1String("is back")), Patience);
            // Said once each, however often it tried meanwhile.
            QCOMPARE(station.log().count(QLatin1String("out of reach")), 1);
            QCOMPARE(station.log().count(QLatin1String("is back")), 1);
            QTRY_VERIFY_WITH_TIMEOUT(
                station.audit().contains(QStringLiteral("Central server back: 2 calls sent")),
                Patience);
            break;
        }
        case Fault::WrongPassword: {
            const QString right = m_site.server.passwordOf(role);
            m_site.server.setKnownPassword(role, QStringLiteral("wrong"));
            QVERIFY(station.start());
            QTRY_VERIFY_WITH_TIMEOUT(station.recording(), Patience);
            QVERIFY(station.send("NN0012\r"));
            QTRY_VERIFY_WITH_TIMEOUT(station.log().contains(QLatin1String("refused the station's "
                                                                          "log-in")),
                                     Patience);
            QVERIFY(!station.log().contains(QLatin1String("wrong")));
            QVERIFY(m_site.centralCalls(name).isEmpty());
            m_site.server.setKnownPassword(role, right);
            break;
        }
        case Fault::OtherStationsRows: {
            // Another role holds the name: its rows are out of this role's reach, by the
            // server's own rules as much as by the station's settings.
            QVERIFY(m_site.server.addStationRole(role + QStringLiteral("_owner")));
            StationProcess owner(name, m_site.connection(role + QStringLiteral("_owner")));
            QVERIFY(owner.start());
            QTRY_VERIFY_WITH_TIMEOUT(owner.recording(), Patience);
            QVERIFY(m_site.comesToHoldAllOf(name, owner.databasePath(), Patience));
            owner.stop();
            const QStringList ownersRows = m_site.centralAudit(name);
            QString error;
            QVERIFY(!m_site.server.executeAs(
                role,
                QStringLiteral("INSERT INTO corvalo.calls VALUES ('%1', 999, '0001', 'Room 1', "
                               "'NN', '2026-03-14 10:00:00', NULL)")
                    .arg(name),
                &error));
            QVERIFY2(error.contains(QLatin1String("row-level security")), qPrintable(error));
            // Nor can it take the name over.
            m_site.server.executeAs(
                role, QStringLiteral("UPDATE corvalo.stations SET role = current_user"));
            QCOMPARE(m_site.server.rows(QStringLiteral("SELECT role FROM corvalo.stations WHERE "
                                                       "station = '%1'")
                                            .arg(name)),
                     QList<QVariantList>{{role + QStringLiteral("_owner")}});

            QVERIFY(station.start());
            QTRY_VERIFY_WITH_TIMEOUT(station.recording(), Patience);
            QTRY_VERIFY_WITH_TIMEOUT(station.log().contains(QLatin1String("refuses the "
                                                                          "station's rows")),
                                     Patience);
            // In those words: the server answers, and is no server out of reach.
            QVERIFY2(station.log().contains(QStringLiteral("the name %1 belongs to another "
                                                           "station's role")
                                                .arg(name)) &&
                         !station.log().contains(QLatin1String("out of reach")),
                     qPrintable(station.log()));
            QCOMPARE(m_site.centralAudit(name), ownersRows);
            // Under a name of its own it forwards everything it recorded meanwhile.
            station.stop();
            station.setSetting(CentralKey::Station, name + QStringLiteral(" own"));
            QVERIFY(station.start());
            QVERIFY(m_site.comesToHoldAllOf(name + QStringLiteral(" own"), station.databasePath(),
                                            Patience));
            QTRY_COMPARE_WITH_TIMEOUT(station.outbox(), 0, Patience);
            return;
        }
        }
        QVERIFY(m_site.comesToHoldAllOf(name, station.databasePath(), Patience));
        QTRY_COMPARE_WITH_TIMEOUT(station.outbox(), 0, Patience);
        station.stop();
        // Its closing entry too.
        QVERIFY(station.start());
        QTRY_VERIFY_WITH_TIMEOUT(station.recording(), Patience);
        QVERIFY(m_site.comesToHoldAllOf(name, station.databasePath(), Patience));
    }
};

QTEST_GUILESS_MAIN(tst_CentralFaults)
#include "tst_centralfaults.moc"

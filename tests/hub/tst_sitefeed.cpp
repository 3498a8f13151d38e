// The hub's view of the central database, against a private PostgreSQL server: two wards'
// rows as their stations write them, read through a reader's role as they change, in one list
// per call type with each call's ward, coloured by the hub's thresholds; a write that commits
// after a later one is not missed; and the wards' stations fall silent.
#include "central/centralconnection.h"
#include "central/centralschema.h"
#include "central/centralstore.h"
#include "centralsite.h"
#include "hub/hubview.h"
#include "hub/sitefeed.h"
#include "manualclock.h"

#include <QElapsedTimer>
#include <QSqlQuery>
#include <QTimeZone>
#include <QTest>

namespace {

constexpr int Patience = 30000;

ForwardedCall call(qint64 transId, const char *number, const char *code, const char *start,
                   std::optional<QString> end = std::nullopt)
{
    return {transId,
            QLatin1String(number),
            QStringLiteral("Room ") + QLatin1String(number),
            QLatin1String(code),
            QLatin1String(start),
            std::move(end)};
}

// A ward's station as the central database sees it: its role's connection and its rows.
struct Ward
{
    Ward(CentralSite &site, const QString &role, const QString &name)
        : conn(CentralConnection::add(role, site.connection(role))), store(conn, name)
    {
        ok = conn.open() && store.claim(QStringLiteral("Europe/London"));
    }
    ~Ward()
    {
        const QString name = conn.connectionName();
        conn.close();
        conn = QSqlDatabase();
        QSqlDatabase::removeDatabase(name);
    }

    bool write(const std::vector<ForwardedCall> &calls)
    {
        ForwardBatch batch;
        batch.calls = calls;
        return store.write(batch);
    }

    QSqlDatabase conn;
    CentralStore store;
    bool ok = false;
};

QStringList shown(const QList<WebCall> &calls)
{
    QStringList lines;
    for (const WebCall &call : calls)
        lines.append(QStringLiteral("%1 %2 %3 %4")
                         .arg(call.ward, call.number, call.key(),
                              call.state == WaitingState::Finished    ? QStringLiteral("finished")
                              : call.state == WaitingState::Escalated ? QStringLiteral("escalated")
                              : call.state == WaitingState::Reminder  ? QStringLiteral("reminder")
                                                                      : QStringLiteral("waiting")));
    return lines;
}

} // namespace

class tst_SiteFeed : public QObject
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
        QVERIFY(m_site.server.addReaderRole(QStringLiteral("hub")));
    }

    void followsEveryWardAsItChanges()
    {
        Ward a(m_site, QStringLiteral("ward_a"), QStringLiteral("Ward A"));
        Ward b(m_site, QStringLiteral("ward_b"), QStringLiteral("Ward B"));
        QVERIFY(a.ok && b.ok);
        // A call from before the hub started is there from the start.
        QVERIFY(a.write({call(1, "0012", "NN", "2026-03-14 10:00:00")}));

        SiteFeed feed(m_site.connection(QStringLiteral("hub")), std::chrono::seconds(600));
        ManualClock clock(QDateTime(QDate(2026, 3, 14), QTime(10, 2, 10)));
        RuntimeSettings thresholds;
        thresholds.NormalReminderAfter = 120;
        thresholds.NormalEscalateAfter = 300;
        thresholds.AssistReminderAfter = 30;
        thresholds.AssistEscalateAfter = 80;
        HubView view(feed, clock, thresholds, std::chrono::seconds(60));
        feed.start();
        QTRY_VERIFY_WITH_TIMEOUT(feed.isUp(), Patience);
        QCOMPARE(shown(view.normalCalls()), QStringList{"Ward A 0012 Ward A/1 reminder"});

        // Both wards have a call point 0012; assist calls of every ward in their own list.
        QVERIFY(b.write({call(1, "0012", "NN", "2026-03-14 10:00:30"),
                         call(2, "0003", "NA", "2026-03-14 10:00:40")}));
        QVERIFY(a.write({call(2, "0007", "NA", "2026-03-14 10:01:00")}));
        QTRY_COMPARE_WITH_TIMEOUT(
            shown(view.normalCalls()),
            (QStringList{"Ward A 0012 Ward A/1 reminder", "Ward B 0012 Ward B/1 waiting"}),
            Patience);
        QTRY_COMPARE_WITH_TIMEOUT(
            shown(view.assistCalls()),
            (QStringList{"Ward B 0003 Ward B/2 escalated", "Ward A 0007 Ward A/2 reminder"}),
            Patience);
        QCOMPARE(view.normalCalls().first().name, QStringLiteral("Room 0012"));
        QCOMPARE(view.normalCalls().first().start,
                 QDateTime(QDate(2026, 3, 14), QTime(10, 0), QTimeZone("Europe/London")));

        // A write that began first and commits last still comes: the hub reads from the
        // oldest transaction that was running.
        QVERIFY(a.conn.transaction());
        QSqlQuery slow(a.conn);
        QVERIFY(slow.exec(QStringLiteral(
            "INSERT INTO corvalo.calls (station, trans_id, call_point_code, call_point, call_code, "
            "call_start) VALUES ('Ward A', 3, '0021', 'Room 0021', 'NN', '2026-03-14 10:02:00')")));
        QVERIFY(b.write({call(1, "0012", "NN", "2026-03-14 10:00:30", "2026-03-14 10:02:05")}));
        QTRY_COMPARE_WITH_TIMEOUT(view.normalCalls().value(1).state, WaitingState::Finished,
                                  Patience);
        QVERIFY(a.conn.commit());
        QTRY_COMPARE_WITH_TIMEOUT(
            shown(view.normalCalls()),
            (QStringList{"Ward A 0012 Ward A/1 reminder", "Ward B 0012 Ward B/1 finished",
                         "Ward A 0021 Ward A/3 waiting"}),
            Patience);

        // The stations write no heartbeat here: their last records are what was heard of
        // them, and they are well until the hub has not heard from them for a minute.
        QCOMPARE(view.wards().size(), 2);
        QVERIFY(!view.wards().first().silentSince);
        QVERIFY(view.healthReport().healthy);
        QVERIFY(m_site.server.execute(
            QStringLiteral("UPDATE corvalo.stations SET last_seen = now() - interval '2 minutes' "
                           "WHERE station = 'Ward B'")));
        QTRY_VERIFY_WITH_TIMEOUT(view.wards().value(1).silentSince.has_value(), Patience);
        QVERIFY(!view.wards().value(0).silentSince);
        const WebHealthReport report = view.healthReport();
        QVERIFY(!report.healthy);
        QCOMPARE(report.body[u"stations"][1][u"state"].toString(), QStringLiteral("silent"));
    }

    // What keeps the hub from reading is said in words with the server's reason: tables not
    // set up yet, and a database shut down.
    void saysWhyItCannotRead()
    {
        CentralSite site; // a server of its own, with no tables yet
        QVERIFY(site.server.start() && site.server.makeSite());
        QVERIFY(site.server.addReaderRole(QStringLiteral("hub")));
        SiteFeed feed(site.connection(QStringLiteral("hub")), std::chrono::seconds(600));
        feed.start();
        QTRY_VERIFY_WITH_TIMEOUT(feed.lostSince().has_value(), Patience);
        QVERIFY2(feed.problem().contains(QLatin1String("has no Corvalo tables yet")) &&
                     feed.problem().contains(QLatin1String("corvalo-central setup")),
                 qPrintable(feed.problem()));

        QVERIFY(site.server.setUpCentral());
        QTRY_VERIFY_WITH_TIMEOUT(feed.isUp(), Patience);
        QVERIFY(site.server.stop());
        QTRY_VERIFY_WITH_TIMEOUT(!feed.isUp(), Patience);
        QVERIFY2(feed.problem().contains(QLatin1String("cannot be reached (")) &&
                     !feed.problem().contains(QLatin1String("()")),
                 qPrintable(feed.problem()));
        QVERIFY(site.server.start());
        QTRY_VERIFY_WITH_TIMEOUT(feed.isUp(), Patience);
    }

    // While the database is away no station can beat, and the hub could not have read it if
    // one did: that time does not make a well station silent once both are back.
    void anOutageOfTheDatabaseSilencesNoStation()
    {
        CentralSite site;
        QVERIFY(site.start());
        QVERIFY(site.server.addStationRole(QStringLiteral("ward_c")));
        QVERIFY(site.server.addReaderRole(QStringLiteral("hub")));
        SiteFeed feed(site.connection(QStringLiteral("hub")), std::chrono::seconds(600));
        feed.start();
        {
            Ward c(site, QStringLiteral("ward_c"), QStringLiteral("Ward C"));
            QVERIFY(c.ok);
        }
        QTRY_COMPARE_WITH_TIMEOUT(feed.stations().size(), 1, Patience);
        QVERIFY(feed.stations().first().unheardSeconds < 5);

        QVERIFY(site.server.stop());
        QTRY_VERIFY_WITH_TIMEOUT(!feed.isUp(), Patience);
        // Longer than anything else in this test can take, so that silence would show.
        constexpr qint64 OutageSeconds = 12;
        QElapsedTimer outage;
        outage.start();
        QVERIFY(QTest::qWaitFor([&] { return outage.elapsed() >= OutageSeconds * 1000; },
                                2 * OutageSeconds * 1000));
        QVERIFY(site.server.start());
        QTRY_VERIFY_WITH_TIMEOUT(feed.isUp(), Patience);
        const qint64 unheard = feed.stations().first().unheardSeconds;
        QVERIFY2(unheard < OutageSeconds, qPrintable(QString::number(unheard)));

        // A station that stays silent after the outage is found so in time all the same.
        QTRY_VERIFY_WITH_TIMEOUT(feed.stations().first().unheardSeconds >= 5, Patience);
    }

    // A server whose processes stopped keeps its connections open and answers nothing: the
    // hub's thread, which serves the pages and the health, goes on, says the database is out
    // of reach, and shows every call once when the server answers again.
    void aServerThatStopsAnsweringIsSaidOutOfReach()
    {
        CentralSite site;
        QVERIFY(site.start());
        QVERIFY(site.server.addStationRole(QStringLiteral("ward_d")));
        QVERIFY(site.server.addReaderRole(QStringLiteral("hub")));
        SiteFeed feed(site.connection(QStringLiteral("hub")), std::chrono::seconds(600));
        ManualClock clock(QDateTime(QDate(2026, 3, 14), QTime(10, 0, 10)));
        HubView view(feed, clock, RuntimeSettings(), std::chrono::seconds(3600));
        feed.start();
        {
            Ward d(site, QStringLiteral("ward_d"), QStringLiteral("Ward D"));
            QVERIFY(d.ok);
            QVERIFY(d.write({call(1, "0012", "NN", "2026-03-14 10:00:00")}));
        }
        QTRY_COMPARE_WITH_TIMEOUT(shown(view.normalCalls()),
                                  QStringList{"Ward D 0012 Ward D/1 waiting"}, Patience);
        QVERIFY(view.healthReport().healthy);

        QVERIFY(site.server.freeze());
        QTRY_VERIFY_WITH_TIMEOUT(!view.healthReport().healthy, Patience);
        QVERIFY2(feed.problem().contains(QLatin1String("does not answer")),
                 qPrintable(feed.problem()));
        QVERIFY(feed.lostSince().has_value());
        QCOMPARE(shown(view.normalCalls()), QStringList{"Ward D 0012 Ward D/1 waiting"});

        QVERIFY(site.server.thaw());
        {
            Ward d(site, QStringLiteral("ward_d"), QStringLiteral("Ward D"));
            QVERIFY(d.ok);
            QVERIFY(d.write({call(2, "0013", "NN", "2026-03-14 10:00:05")}));
        }
        QTRY_COMPARE_WITH_TIMEOUT(
            shown(view.normalCalls()),
            (QStringList{"Ward D 0012 Ward D/1 waiting", "Ward D 0013 Ward D/2 waiting"}),
            Patience);
        QTRY_VERIFY_WITH_TIMEOUT(view.healthReport().healthy, Patience);
    }
};

QTEST_GUILESS_MAIN(tst_SiteFeed)
#include "tst_sitefeed.moc"

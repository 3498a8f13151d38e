// The site's hub end to end: two wards' stations run as the program on pseudo-terminals,
// forwarding to a private PostgreSQL; the hub run as the program; its page in headless
// Chromium. Calls of both wards appear with their ward's name, a cancel turns one green, a
// station killed is shown silent and well again once it is back, without the call it left
// open, and so is the central database.
#include "browserpage.h"
#include "central/centralsettings.h"
#include "centralsite.h"
#include "hubprocess.h"
#include "stationprocess.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

namespace {

constexpr int Patience = 60000;

// The hub's health: its status, and each station's state by name.
struct SiteHealth
{
    int status = 0;
    QMap<QString, QString> stations;
    QString central;
};

SiteHealth healthOf(HubProcess &hub)
{
    const HubProcess::Reply reply = hub.get(QStringLiteral("/api/health"));
    const QJsonObject body = QJsonDocument::fromJson(reply.body).object();
    SiteHealth health{reply.status, {}, body[u"central"][u"state"].toString()};
    for (const QJsonValue &station : body[u"stations"].toArray())
        health.stations.insert(station[u"name"].toString(), station[u"state"].toString());
    return health;
}

// A call of a ward in a list of the page, by its ward and number.
QString callOnPage(const char *list, const char *ward, const char *number, const char *state = "")
{
    return QStringLiteral("document.querySelector(\"#%1 .call%4[data-ward='%2'][data-number='%3'] "
                          ".ward\")?.textContent === '%2'")
        .arg(QLatin1String(list), QLatin1String(ward), QLatin1String(number), QLatin1String(state));
}

QString silentOnPage(const char *ward)
{
    return QStringLiteral("document.querySelector(\"#wards .silent[data-ward='%1']\")?.textContent")
        .arg(QLatin1String(ward));
}

} // namespace

class tst_HubSite : public QObject
{
    Q_OBJECT

    CentralSite m_site;

private Q_SLOTS:
    void initTestCase()
    {
        CORVALO_REQUIRE_SERVICE(PostgresServer::available(),
                                "PostgreSQL 15 and libqt6sql6-psql are needed");
        CORVALO_REQUIRE_SERVICE(BrowserPage::available(),
                                "chromium and chromium-driver are needed");
        QVERIFY(m_site.start());
        QVERIFY(m_site.server.addStationRole(QStringLiteral("ward_a")));
        QVERIFY(m_site.server.addStationRole(QStringLiteral("ward_b")));
        QVERIFY(m_site.server.addReaderRole(QStringLiteral("hub")));
    }

    void showsEveryWardAndTheSilentOnes()
    {
        StationProcess a(QStringLiteral("Ward A"), m_site.connection(QStringLiteral("ward_a")));
        StationProcess b(QStringLiteral("Ward B"), m_site.connection(QStringLiteral("ward_b")));
        for (StationProcess *station : {&a, &b}) {
            station->setSetting(CentralKey::HeartbeatInterval, QStringLiteral("1"));
            QVERIFY(station->start());
        }
        QTRY_VERIFY_WITH_TIMEOUT(a.recording() && b.recording(), Patience);

        HubProcess hub(m_site.connection(QStringLiteral("hub")));
        hub.setSetting(HubKey::SilentAfter, 3);
        // Finished calls stay on the page while the test looks at them.
        hub.setSetting(QStringLiteral("Settings/AutoRemoveCall"), 600);
        QVERIFY(hub.start());
        QTRY_COMPARE_WITH_TIMEOUT(healthOf(hub).stations.keys(), (QStringList{"Ward A", "Ward B"}),
                                  Patience);
        QTRY_COMPARE_WITH_TIMEOUT(healthOf(hub).status, 200, Patience);

        BrowserPage page;
        QVERIFY(page.isReady());
        QVERIFY(page.open(hub.url()));
        QString failure;
        QVERIFY2(page.until(QStringLiteral("!document.getElementById('quiet').hidden"), &failure),
                 qPrintable(failure));

        // Both wards have a call point 0012; each call shows with its ward's name.
        QVERIFY(a.send("NN0012\r"));
        QVERIFY(b.send("NA0012\r"));
        QVERIFY2(page.until(callOnPage("normal", "Ward A", "0012"), &failure), qPrintable(failure));
        QVERIFY2(page.until(callOnPage("assist", "Ward B", "0012"), &failure), qPrintable(failure));
        QVERIFY2(page.until(QStringLiteral("!document.getElementById('assist-band').hidden")),
                 qPrintable(failure));

        // One ward's calls, for a monitoring system; a station the hub does not know is no
        // place to look.
        const QJsonObject wardB =
            QJsonDocument::fromJson(hub.get(QStringLiteral("/api/calls?station=Ward%20B")).body)
                .object();
        QCOMPARE(wardB[u"assist"].toArray().size(), 1);
        QCOMPARE(wardB[u"normal"].toArray().size(), 0);
        QCOMPARE(wardB[u"assist"][0][u"ward"].toString(), QStringLiteral("Ward B"));
        QCOMPARE(hub.get(QStringLiteral("/api/calls?station=Ward%20B'%20OR%20'1'='1")).status, 404);

        QVERIFY(a.send("NC0012\r"));
        QVERIFY2(page.until(callOnPage("normal", "Ward A", "0012", ".finished"), &failure),
                 qPrintable(failure));
        const auto green = page.until(QStringLiteral("getComputedStyle(document.querySelector(\"#"
                                                     "normal .call.finished\")).backgroundColor"));
        QCOMPARE(green->toString(), QStringLiteral("rgb(0, 160, 0)"));

        // A station that dies says nothing: the hub notices its silence.
        QVERIFY(a.send("NN0005\r"));
        QVERIFY2(page.until(callOnPage("normal", "Ward A", "0005"), &failure), qPrintable(failure));
        a.kill();
        const auto silent = page.until(silentOnPage("Ward A"), &failure);
        QVERIFY2(silent, qPrintable(failure));
        QVERIFY2(silent->toString().startsWith(QLatin1String("Ward A: Station silent since ")),
                 qPrintable(silent->toString()));
        QVERIFY2(page.until(QStringLiteral("getComputedStyle(document.querySelector('#wards "
                                           ".silent')).backgroundColor === 'rgb(208, 0, 0)'")),
                 qPrintable(failure));
        QTRY_COMPARE_WITH_TIMEOUT(healthOf(hub).status, 503, Patience);
        QCOMPARE(healthOf(hub).stations.value(QStringLiteral("Ward A")), QStringLiteral("silent"));
        // A busy machine may hold the other's heartbeat back for a moment.
        QTRY_COMPARE_WITH_TIMEOUT(healthOf(hub).stations.value(QStringLiteral("Ward B")),
                                  QStringLiteral("open"), Patience);
        QTRY_VERIFY_WITH_TIMEOUT(hub.log().contains(QLatin1String("Station Ward A silent since")),
                                 Patience);

        QVERIFY(a.start());
        QVERIFY2(page.until(QStringLiteral("!document.querySelector('#wards .silent')")),
                 qPrintable(failure));
        // The call it left open is no call of its new run, which never shows it.
        QVERIFY2(page.until(QStringLiteral("!document.querySelector(\"#normal "
                                           ".call[data-ward='Ward A'][data-number='0005']\")")),
                 qPrintable(failure));
        QTRY_COMPARE_WITH_TIMEOUT(healthOf(hub).status, 200, Patience);

        // The central database away: the page and the health say so; back, they are well.
        QVERIFY(m_site.server.stop());
        const auto lost =
            page.until(QStringLiteral("!document.getElementById('central').hidden && "
                                      "document.getElementById('central').textContent"));
        QVERIFY(lost);
        QVERIFY2(lost->toString().startsWith(QLatin1String("Central database out of reach since ")),
                 qPrintable(lost->toString()));
        QTRY_COMPARE_WITH_TIMEOUT(healthOf(hub).central, QStringLiteral("down"), Patience);
        QCOMPARE(healthOf(hub).status, 503);
        QVERIFY(m_site.server.start());
        QVERIFY2(page.until(QStringLiteral("document.getElementById('central').hidden")),
                 qPrintable(failure));
        QTRY_COMPARE_WITH_TIMEOUT(healthOf(hub).status, 200, Patience);
        QTRY_VERIFY_WITH_TIMEOUT(
            hub.log().contains(QLatin1String("The central database is back since")), Patience);
        // Calls made while it was away come too.
        QVERIFY(b.send("NN0007\r"));
        QVERIFY2(page.until(callOnPage("normal", "Ward B", "0007"), &failure), qPrintable(failure));
        // Its log said why, in words, and every line of it has its priority, the server's own
        // words too.
        QVERIFY2(hub.log().contains(QLatin1String("out of reach since")) &&
                     !hub.log().contains(QLatin1String("()")),
                 qPrintable(hub.log()));
        for (const QString &line : hub.log().split(u'\n', Qt::SkipEmptyParts))
            QVERIFY2(line.size() > 3 && line[0] == u'<' && line[2] == u'>', qPrintable(line));
    }

    void saysSettingsItCannotUse_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::newRow("never") << "0";
        QTest::newRow("in words") << "abc";
    }

    // As a station says them: in its log, with the value used instead.
    void saysSettingsItCannotUse()
    {
        QFETCH(QString, stored);
        HubProcess hub(m_site.connection(QStringLiteral("hub")));
        hub.setSetting(HubKey::SilentAfter, stored);
        QVERIFY(hub.start());
        QTRY_VERIFY_WITH_TIMEOUT(
            hub.log().contains(
                QStringLiteral("<4>The stored setting Hub/SilentAfter = '%1' cannot be "
                               "used; 60 is used instead.")
                    .arg(stored)),
            Patience);
    }

    // The web view's rules: off the loopback address only with a key, and then every page
    // and API call needs it.
    void keepsItsPageToThoseWithTheKey()
    {
        const QString key = QStringLiteral("Jq3vX0b8Wm2LkR7tYc5NpA");
        HubProcess open(m_site.connection(QStringLiteral("hub")));
        open.setSetting(QStringLiteral("Hub/Address"), QStringLiteral("0.0.0.0"));
        QVERIFY(open.start());
        QCOMPARE(open.ended(), std::optional<int>(1));
        QVERIFY2(open.log().contains(QLatin1String("no access key")), qPrintable(open.log()));

        HubProcess keyed(m_site.connection(QStringLiteral("hub")));
        keyed.setSetting(QStringLiteral("Hub/AccessKey"), key);
        QVERIFY(keyed.start());
        QTRY_COMPARE_WITH_TIMEOUT(keyed.get(QStringLiteral("/api/calls")).status, 401, Patience);
        QCOMPARE(keyed.get(QStringLiteral("/api/health")).status, 401);
        QCOMPARE(keyed.get(QStringLiteral("/")).status, 401);
        const HubProcess::Reply calls = keyed.get(QStringLiteral("/api/calls?key=") + key);
        QCOMPARE(calls.status, 200);
        QVERIFY(QJsonDocument::fromJson(calls.body).object().contains(u"wards"));
    }
};

QTEST_GUILESS_MAIN(tst_HubSite)
#include "tst_hubsite.moc"

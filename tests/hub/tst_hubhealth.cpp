// The hub's health as a monitoring system reads it: every station with its state, and 503 when
// the central database cannot be read or any station is silent or has lost its receiver.
#include "hub/hubhealth.h"

#include <QJsonArray>
#include <QTest>
#include <QTimeZone>

// Checks HubHealth's verdict and its JSON with two stations, the first always well and without a
// last message, the second varied per row.
class tst_HubHealth : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void healthy_data()
    {
        QTest::addColumn<bool>("centralUp");
        QTest::addColumn<QString>("receiver"); // of the second station
        QTest::addColumn<bool>("silent");      // the second station
        QTest::addColumn<bool>("healthy");
        QTest::addColumn<QString>("state");

        QTest::newRow("all well") << true << "open" << false << true << "open";
        // A closed receiver is still healthy; only a lost one is not.
        QTest::newRow("a receiver closed") << true << "closed" << false << true << "closed";
        QTest::newRow("a receiver lost") << true << "lost" << false << false << "lost";
        QTest::newRow("a station silent") << true << "open" << true << false << "silent";
        // A silent station reports "silent" even when its receiver is lost.
        QTest::newRow("silent with its receiver lost")
            << true << "lost" << true << false << "silent";
        // With the central database down the hub is unhealthy, though every station looks open.
        QTest::newRow("the central database away") << false << "open" << false << false << "open";
    }

    void healthy()
    {
        QFETCH(bool, centralUp);
        QFETCH(QString, receiver);
        QFETCH(bool, silent);
        QFETCH(bool, healthy);
        QFETCH(QString, state);
        HubHealth health;
        health.centralUp = centralUp;
        // The second station's last message is set, and its time is written as UTC with a trailing
        // Z.
        health.stations = {{QStringLiteral("Ward A"), QStringLiteral("open"), false, 2,
                            std::nullopt, QStringLiteral("1.0")},
                           {QStringLiteral("Ward B"), receiver, silent, silent ? 75 : 3,
                            QDateTime(QDate(2026, 12, 13), QTime(15, 0), QTimeZone::utc()),
                            QStringLiteral("1.0")}};
        QCOMPARE(health.healthy(), healthy);
        const QJsonObject json = health.json();
        QCOMPARE(json[u"healthy"].toBool(), healthy);
        QCOMPARE(json[u"central"][u"state"].toString(),
                 centralUp ? QStringLiteral("up") : QStringLiteral("down"));
        const QJsonArray stations = json[u"stations"].toArray();
        QCOMPARE(stations.size(), 2);
        QCOMPARE(stations[0][u"state"].toString(), QStringLiteral("open"));
        // A station with no last message time gives a null JSON value.
        QCOMPARE(stations[0][u"lastMessage"], QJsonValue());
        QCOMPARE(stations[1][u"name"].toString(), QStringLiteral("Ward B"));
        QCOMPARE(stations[1][u"state"].toString(), state);
        QCOMPARE(stations[1][u"receiver"].toString(), receiver);
        QCOMPARE(stations[1][u"silent"].toBool(), silent);
        QCOMPARE(stations[1][u"lastMessage"].toString(), QStringLiteral("2026-12-13T15:00:00Z"));
    }
};

QTEST_GUILESS_MAIN(tst_HubHealth)
#include "tst_hubhealth.moc"

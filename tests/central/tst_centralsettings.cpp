// The central link's settings, read by the station's rules: yes/no values, unusable values
// said, and no password ever kept.
#include "central/centralsettings.h"
#include "station/settingsstore.h"
#include "testsettings.h"

#include <QSysInfo>
#include <QTest>

// Checks that CentralSettings::read takes its values through a SettingsStore and falls back to
// defaults for unusable values. Each such value is recorded in the store's unusableValues with the
// value used instead. The test also checks that refusal() rejects connection strings that could
// carry a password.
class tst_CentralSettings : public QObject
{
    Q_OBJECT

    TestSettings m_settings;

private Q_SLOTS:
    // QTest runs init before every test function and every data row, so no stored value leaks from
    // one row into the next.
    void init() { m_settings.clear(); }

    // maxBacklogAge is never written, so the default of 600 seconds comes back. A service name
    // holds no password, so refusal() stays empty.
    void readsAndWritesTheSection()
    {
        SettingsStore store;
        CentralSettings written;
        written.enabled = true;
        written.connection = QStringLiteral("service=corvalo");
        written.station = QStringLiteral("Ward 3 East");
        written.write(store);
        const CentralSettings read = CentralSettings::read(store);
        QCOMPARE(read.enabled, true);
        QCOMPARE(read.connection, QStringLiteral("service=corvalo"));
        QCOMPARE(read.stationName(), QStringLiteral("Ward 3 East"));
        QCOMPARE(read.maxBacklogAge, std::chrono::seconds(600));
        QVERIFY(!read.refusal());
        QVERIFY(store.unusableValues().isEmpty());
    }

    void aStationWithoutANameGoesByItsHostName()
    {
        // With nothing stored, stationName() falls back to the machine's host name.
        QCOMPARE(CentralSettings::read(SettingsStore()).stationName(), QSysInfo::machineHostName());
    }

    // Each row stores one raw string under key and gives the expected enabled value, the backlog
    // age in seconds, and the value the store reports using instead. For example, maybe leaves
    // enabled false and reports 0, and -5 for the backlog age reports 600.
    void storedValues_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<int>("maxBacklogAge");
        QTest::addColumn<QString>("used"); // empty when the stored value is usable

        QTest::newRow("true") << "Central/Enabled"
                              << "true" << true << 600 << "";
        QTest::newRow("1") << "Central/Enabled"
                           << "1" << true << 600 << "";
        QTest::newRow("false in capitals") << "Central/Enabled"
                                           << "FALSE" << false << 600 << "";
        QTest::newRow("0") << "Central/Enabled"
                           << "0" << false << 600 << "";
        // The key is looked up regardless of its case.
        QTest::newRow("a key in another case") << "central/enabled"
                                               << "1" << true << 600 << "";
        QTest::newRow("yes") << "Central/Enabled"
                             << "yes" << true << 600 << "";
        QTest::newRow("off") << "Central/Enabled"
                             << "off" << false << 600 << "";
        QTest::newRow("maybe") << "Central/Enabled"
                               << "maybe" << false << 600 << "0";
        QTest::newRow("backlog age") << "Central/MaxBacklogAge"
                                     << "60" << false << 60 << "";
        QTest::newRow("backlog age in words") << "Central/MaxBacklogAge"
                                              << "ten minutes" << false << 600 << "600";
        QTest::newRow("backlog age below zero") << "Central/MaxBacklogAge"
                                                << "-5" << false << 600 << "600";
    }

    void storedValues()
    {
        QFETCH(QString, key);
        QFETCH(QString, stored);
        QFETCH(bool, enabled);
        QFETCH(int, maxBacklogAge);
        QFETCH(QString, used);
        m_settings.store()->setValue(key, stored);
        SettingsStore store;
        const CentralSettings settings = CentralSettings::read(store);
        QCOMPARE(settings.enabled, enabled);
        QCOMPARE(settings.maxBacklogAge, std::chrono::seconds(maxBacklogAge));
        const QList<UnusableSetting> unusable = store.unusableValues();
        if (used.isEmpty()) {
            QVERIFY(unusable.isEmpty());
        } else {
            QCOMPARE(unusable.size(), 1);
            // Both sides are lowered, so the reported key only has to match the stored key in a
            // case-insensitive comparison.
            QCOMPARE(unusable.first().key.toLower(), key.toLower());
            QCOMPARE(unusable.first().used, used);
        }
    }

    // Intervals from 1 to 3600 seconds are kept, and nothing stored gives 15 with no report. Zero,
    // anything over 3600 or text that is not a number gives 15, and 15 is reported as the value
    // used.
    void heartbeatInterval_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("seconds");
        QTest::addColumn<QString>("used"); // empty when the stored value is usable
        QTest::newRow("unset") << QString() << 15 << "";
        QTest::newRow("a second") << "1" << 1 << "";
        QTest::newRow("an hour") << "3600" << 3600 << "";
        QTest::newRow("never") << "0" << 15 << "15";
        QTest::newRow("longer than an hour") << "3601" << 15 << "15";
        QTest::newRow("in words") << "often" << 15 << "15";
    }

    void heartbeatInterval()
    {
        QFETCH(QString, stored);
        QFETCH(int, seconds);
        QFETCH(QString, used);
        // A null string stands for nothing stored, so nothing is written. isNull is used rather
        // than isEmpty, so an empty string would still be written.
        if (!stored.isNull())
            m_settings.store()->setValue(CentralKey::HeartbeatInterval, stored);
        SettingsStore store;
        QCOMPARE(CentralSettings::read(store).heartbeatInterval, std::chrono::seconds(seconds));
        const QList<UnusableSetting> unusable = store.unusableValues();
        QCOMPARE(unusable.size(), used.isEmpty() ? 0 : 1);
        if (!used.isEmpty())
            QCOMPARE(unusable.first().used, used);
    }

    // Plain keywords, a service name and a passfile are accepted. A password keyword is caught at
    // any position, with spaces around the equals sign or in capitals. Any URL form is refused,
    // with or without a password, and so is an empty string.
    void refusesAConnectionHoldingAPassword_data()
    {
        QTest::addColumn<QString>("connection");
        QTest::addColumn<bool>("refused");
        QTest::newRow("keywords") << "host=db dbname=corvalo" << false;
        QTest::newRow("service") << "service=corvalo" << false;
        QTest::newRow("a password") << "host=db password=secret dbname=corvalo" << true;
        QTest::newRow("a password first") << "password=secret host=db" << true;
        QTest::newRow("spaced and in capitals") << "host=db PASSWORD = 'x y'" << true;
        QTest::newRow("a password file") << "host=db passfile=/etc/corvalo/pgpass" << false;
        QTest::newRow("an address with a password")
            << "postgresql://ward:secret@db/corvalo" << true;
        QTest::newRow("an address") << "postgresql://db/corvalo" << true;
        QTest::newRow("nothing") << "" << true;
    }

    void refusesAConnectionHoldingAPassword()
    {
        QFETCH(QString, connection);
        QFETCH(bool, refused);
        CentralSettings settings;
        settings.enabled = true;
        settings.connection = connection;
        // refusal() converts to true when there is a reason and dereferences to the reason's text.
        QCOMPARE(bool(settings.refusal()), refused);
        // A refusal for a string holding a password must point to ~/.pgpass. No refusal may repeat
        // the secret itself.
        if (connection.contains(QLatin1String("secret")))
            QVERIFY(settings.refusal()->contains(QLatin1String("~/.pgpass")));
        if (refused)
            QVERIFY(!settings.refusal()->contains(QLatin1String("secret")));
    }
};

QTEST_GUILESS_MAIN(tst_CentralSettings)
#include "tst_centralsettings.moc"

/*
 * Tests how SettingsStore fills RuntimeSettings and WindowGeometry from the store that
 * TestSettings provides. Each test stores text under section/key names such as "Settings/",
 * "Window/" or "Serial/", then reads it back through a fresh SettingsStore. The checks show which
 * values are taken, which fall back to a default, and how geometry is bounded and written back.
 * The command-line debug switch, the mapping of a COM port number to a device, and the receiver
 * line's parity and stop bits are covered too.
 */
#include "base/runtimesettings.h"
#include "runtimefields.h"
#include "station/settingsstore.h"
#include "testsettings.h"

#include <QTest>

class tst_SettingsStore : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // init runs before every data row as well, so a value stored by one row cannot leak into the
    // next.
    void init() { m_settings.clear(); }

    void freshStoreGivesDefaults()
    {
        RuntimeSettings settings;
        // These non-default values are set first, so the checks below prove that read overwrote
        // them with the defaults.
        settings.AutoRemoveCall = 99;
        settings.AlertSound = false;
        SettingsStore().read(settings);
        QCOMPARE(settings.AutoRemoveCall, 1);
        QCOMPARE(settings.StatusRefreshTime, 2);
        QCOMPARE(settings.CalculateCallLength, 1);
        QCOMPARE(settings.Port, qint16(1));
        QCOMPARE(settings.CommPortRodar, qint16(0));
        QCOMPARE(settings.AlertSound, true);
        QCOMPARE(settings.NormalSound, false);
        QCOMPARE(settings.WriteDisplaySleepMS, qint16(20));
        QCOMPARE(settings.NormalReminderAfter, 120);
        QCOMPARE(settings.NormalEscalateAfter, 300);
        QCOMPARE(settings.AssistReminderAfter, 30);
        QCOMPARE(settings.AssistEscalateAfter, 120);
        // Intervals are in milliseconds; the clean-queue one follows AutoRemoveCall, so 1 second
        // gives 1000.
        QCOMPARE(settings.clearMessageInterval().count(), 2000);
        QCOMPARE(settings.callLengthsInterval().count(), 1000);
        QCOMPARE(settings.cleanQueueInterval().count(), 1000);

        // Geometry is read on its own call, with its own defaults when the Window section is
        // empty.
        const WindowGeometry geometry = SettingsStore().readWindowGeometry();
        QCOMPARE(geometry.Width, 9500.0);
        QCOMPARE(geometry.Height, 7000.0);
        QCOMPARE(geometry.State, qint16(0));
        QCOMPARE(geometry.QueueColumn1, 2800.0);
        QCOMPARE(geometry.QueueColumn2, 3600.0);
        QCOMPARE(geometry.QueueColumn3, 2000.0);
    }

    // Each row stores one text under "Settings/<key>" and names the field to compare as an int, so
    // bool and qint16 fields share the table. Unusable text expects the field's default: -3 or
    // "abc" gives 1, and an emptied StatusRefreshTime gives 2.
    void storedValuesAreRead_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("field");
        QTest::addColumn<int>("expected");

        QTest::newRow("seconds") << "AutoRemoveCall"
                                 << "5"
                                 << "AutoRemoveCall" << 5;
        // Zero is usable for these seconds fields, unlike a negative value.
        QTest::newRow("zero seconds") << "StatusRefreshTime"
                                      << "0"
                                      << "StatusRefreshTime" << 0;
        QTest::newRow("beyond a minute") << "CalculateCallLength"
                                         << "120"
                                         << "CalculateCallLength" << 120;
        QTest::newRow("negative seconds") << "AutoRemoveCall"
                                          << "-3"
                                          << "AutoRemoveCall" << 1;
        QTest::newRow("emptied field") << "StatusRefreshTime"
                                       << ""
                                       << "StatusRefreshTime" << 2;
        QTest::newRow("not a number") << "CalculateCallLength"
                                      << "abc"
                                      << "CalculateCallLength" << 1;
        QTest::newRow("port") << "Port"
                              << "3"
                              << "Port" << 3;
        // 70000 does not fit a 16-bit port, so the default 1 is used rather than a wrapped value.
        QTest::newRow("port beyond 16 bits") << "Port"
                                             << "70000"
                                             << "Port" << 1;
        QTest::newRow("display pause") << "WriteDisplaySleepMS"
                                       << "0"
                                       << "WriteDisplaySleepMS" << 0;
        QTest::newRow("display port") << "CommPortRodar"
                                      << "2"
                                      << "CommPortRodar" << 2;
        QTest::newRow("alert off") << "AlertSound"
                                   << "0"
                                   << "AlertSound" << 0;
        // Only recognised yes/no texts count. "-1" and "x" both leave AlertSound at its default of
        // 1, while "0" turns it off.
        QTest::newRow("alert as -1") << "AlertSound"
                                     << "-1"
                                     << "AlertSound" << 1;
        QTest::newRow("alert unreadable") << "AlertSound"
                                          << "x"
                                          << "AlertSound" << 1;
        QTest::newRow("normal on") << "NormalSound"
                                   << "1"
                                   << "NormalSound" << 1;
        // A word is accepted as well: "True" turns on NormalSound, whose default is off.
        QTest::newRow("normal as text") << "NormalSound"
                                        << "True"
                                        << "NormalSound" << 1;
        QTest::newRow("reminder off") << "NormalReminderAfter"
                                      << "0"
                                      << "NormalReminderAfter" << 0;
        QTest::newRow("escalation") << "NormalEscalateAfter"
                                    << "600"
                                    << "NormalEscalateAfter" << 600;
        QTest::newRow("assist reminder") << "AssistReminderAfter"
                                         << "45"
                                         << "AssistReminderAfter" << 45;
        // Unreadable text keeps the assist escalation at its default of 120.
        QTest::newRow("assist escalation unreadable") << "AssistEscalateAfter"
                                                      << "soon"
                                                      << "AssistEscalateAfter" << 120;
    }

    void storedValuesAreRead()
    {
        QFETCH(QString, key);
        QFETCH(QString, stored);
        QFETCH(QString, field);
        QFETCH(int, expected);

        m_settings.store()->setValue(QStringLiteral("Settings/") + key, stored);
        RuntimeSettings settings;
        SettingsStore().read(settings);
        // runtimeField picks the field by its name, so one comparison serves every row.
        QCOMPARE(runtimeField(settings, field), expected);
    }

    void readingLeavesDebugModeAlone()
    {
        RuntimeSettings settings;
        // read must leave a DebugMode already set by the caller untouched.
        settings.DebugMode = true;
        SettingsStore().read(settings);
        QVERIFY(settings.DebugMode);
    }

    void removalScanRunsEverySecondWhenAgeIsZero()
    {
        RuntimeSettings settings;
        // An age of zero still gives a one-second scan, not a zero interval. Other ages scale by
        // 1000, so 7 gives 7000 ms.
        settings.AutoRemoveCall = 0;
        QCOMPARE(settings.cleanQueueInterval().count(), 1000);
        settings.AutoRemoveCall = 7;
        QCOMPARE(settings.cleanQueueInterval().count(), 7000);
    }

    // Each row stores one Window key and checks the field read back. A width or height below its
    // minimum is raised, so 5000 becomes 7525 for Width and 5595 for Height. A column below its
    // limit is not raised but falls back to its default: 2440 gives 2800 for the first column,
    // while 2440.06 is kept.
    void windowGeometryLimits_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<double>("expected");

        QTest::newRow("narrow window raised") << "Width"
                                              << "5000" << 7525.0;
        QTest::newRow("low window raised") << "Height"
                                           << "5000" << 5595.0;
        QTest::newRow("wide window kept") << "Width"
                                          << "12000.5" << 12000.5;
        // A stored 1 is read as 0, so a minimised window opens normal, while 2 is kept.
        QTest::newRow("minimised opens normal") << "State"
                                                << "1" << 0.0;
        QTest::newRow("maximised kept") << "State"
                                        << "2" << 2.0;
        QTest::newRow("first column just below its limit") << "QueueColumn1"
                                                           << "2440" << 2800.0;
        QTest::newRow("first column at its limit") << "QueueColumn1"
                                                   << "2440.06" << 2440.06;
        QTest::newRow("second column below") << "QueueColumn2"
                                             << "100" << 3600.0;
        QTest::newRow("third column at its limit") << "QueueColumn3"
                                                   << "1440" << 1440.0;
        QTest::newRow("third column below") << "QueueColumn3"
                                            << "1439" << 2000.0;
        QTest::newRow("unreadable width") << "Width"
                                          << "wide" << 9500.0;
        // Twenty digits are unusable, so the default 9500 is used rather than a clamped value; the
        // same holds for the column.
        QTest::newRow("width of 20 digits") << "Width"
                                            << "99999999999999999999" << 9500.0;
        QTest::newRow("column of 20 digits") << "QueueColumn3"
                                             << "99999999999999999999" << 2000.0;
    }

    void windowGeometryLimits()
    {
        QFETCH(QString, key);
        QFETCH(QString, stored);
        QFETCH(double, expected);

        m_settings.store()->setValue(QStringLiteral("Window/") + key, stored);
        const WindowGeometry g = SettingsStore().readWindowGeometry();
        // Maps each key name to its field so that one comparison covers every row. State widens
        // from qint16 to double.
        const QHash<QString, double> fields = {
            {"Width", g.Width},
            {"Height", g.Height},
            {"State", g.State},
            {"QueueColumn1", g.QueueColumn1},
            {"QueueColumn2", g.QueueColumn2},
            {"QueueColumn3", g.QueueColumn3},
        };
        QCOMPARE(fields.value(key), expected);
    }

    void windowGeometryRoundTrip()
    {
        WindowGeometry geometry;
        geometry.Width = 14400;
        geometry.Height = 9000;
        geometry.State = WindowGeometry::Maximised;
        geometry.QueueColumn1 = 3000;
        geometry.QueueColumn2 = 4000.5;
        geometry.QueueColumn3 = 1500;
        SettingsStore().writeWindowGeometry(geometry);

        // The stored form is checked before reading back, showing that State is written as the
        // text "2".
        QCOMPARE(m_settings.store()->value("Window/State").toString(), QStringLiteral("2"));
        const WindowGeometry read = SettingsStore().readWindowGeometry();
        QCOMPARE(read.Width, 14400.0);
        QCOMPARE(read.Height, 9000.0);
        QCOMPARE(read.State, qint16(2));
        // A fractional column width survives the write and the read unchanged.
        QCOMPARE(read.QueueColumn2, 4000.5);
    }

    void debugModeFromCommandLine_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<bool>("debug");

        // The rows show that the switch is found as -d or /d in either case, anywhere inside any
        // argument. That is why "x-dy" and "/debug" match, while "-e" does not.
        QTest::newRow("none") << QStringList() << false;
        QTest::newRow("-d") << QStringList{"-d"} << true;
        QTest::newRow("/D") << QStringList{"/D"} << true;
        QTest::newRow("inside another argument") << QStringList{"x-dy"} << true;
        QTest::newRow("/debug") << QStringList{"/debug"} << true;
        QTest::newRow("-e") << QStringList{"-e"} << false;
        QTest::newRow("second argument") << QStringList{"-x", "-D"} << true;
    }

    void debugModeFromCommandLine()
    {
        QFETCH(QStringList, arguments);
        QFETCH(bool, debug);
        QCOMPARE(commandLineSetsDebugMode(arguments), debug);
    }

    void comPortLeadsToConfiguredDevice()
    {
        SettingsStore store;
#ifdef Q_OS_WIN
        // With no Serial entry, COM3 is its own name on Windows; elsewhere it maps to /dev/ttyS2,
        // one lower.
        QCOMPARE(store.serialDevice(3), QStringLiteral("COM3"));
#else
        QCOMPARE(store.serialDevice(3), QStringLiteral("/dev/ttyS2"));
#endif
        // A Serial/COM<n> entry overrides that mapping, and receiverLine uses the same device.
        m_settings.store()->setValue("Serial/COM3", "/dev/ttyUSB0");
        QCOMPARE(SettingsStore().serialDevice(3), QStringLiteral("/dev/ttyUSB0"));
        QCOMPARE(SettingsStore().receiverLine(3).device, QStringLiteral("/dev/ttyUSB0"));
    }

    // A null string means the key is not stored. describe() gives baud, parity letter, data bits
    // and stop bits, as in "4800,n,8,2". Unusable values such as "sometimes" or 3 keep the
    // defaults of even parity and one stop bit.
    void receiverLineSettings_data()
    {
        QTest::addColumn<QString>("parity");
        QTest::addColumn<QString>("stopBits");
        QTest::addColumn<QString>("described");

        QTest::newRow("defaults") << QString() << QString() << "4800,e,8,1";
        QTest::newRow("none, two stop bits") << "none"
                                             << "2"
                                             << "4800,n,8,2";
        QTest::newRow("odd") << "Odd"
                             << "1"
                             << "4800,o,8,1";
        QTest::newRow("unreadable keeps defaults") << "sometimes"
                                                   << "3"
                                                   << "4800,e,8,1";
    }

    void receiverLineSettings()
    {
        QFETCH(QString, parity);
        QFETCH(QString, stopBits);
        QFETCH(QString, described);

        // isNull, not isEmpty, decides, so only the defaults row leaves the keys unstored.
        if (!parity.isNull())
            m_settings.store()->setValue("Serial/ReceiverParity", parity);
        if (!stopBits.isNull())
            m_settings.store()->setValue("Serial/ReceiverStopBits", stopBits);
        QCOMPARE(SettingsStore().receiverLine(1).describe(), described);
    }

private:
    // Holds the store that the SettingsStore instances in these tests read from and write to.
    TestSettings m_settings;
};

QTEST_GUILESS_MAIN(tst_SettingsStore)
#include "tst_settingsstore.moc"

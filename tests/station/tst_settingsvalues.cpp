/*
 * Covers values SettingsStore cannot use as stored, checking the value used and the list
 * unusableValues() returns of key, stored text and value used. read, WebViewSettings::read and
 * readWindowGeometry each add to that list on the same store. Settings-section entries are named
 * without their section, while other sections keep the full path. Other tests cover yes/no
 * spellings, case-insensitive keys, UnusableSettingsReport's repeat filtering and texts, and
 * bounding geometry to a screen.
 */
#include "base/runtimesettings.h"
#include "manualclock.h"
#include "runtimefields.h"
#include "station/settingsstore.h"
#include "station/unusablesettingsreport.h"
#include "testdatabase.h"
#include "testsettings.h"
#include "webview/webviewsettings.h"

#include <QTest>

#include <climits>

// Stored settings the station cannot use as they are: what it uses instead, and that it says so.
class tst_SettingsValues : public QObject
{
    Q_OBJECT

    TestSettings m_settings;

private Q_SLOTS:
    // Runs before every data row, so each row sees only its own stored value.
    void init() { m_settings.clear(); }

    // The used column holds the text noted as used, or stays empty when nothing is noted. Seconds
    // fields are capped at LongestSeconds, and the cap itself is usable and not noted. 2147483 s ×
    // 1000 fits INT_MAX, but 2147484 does not.
    void unusableValues_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("expected");
        QTest::addColumn<QString>("used"); // empty when the stored value is usable

        const QString longest = QString::number(RuntimeSettings::LongestSeconds);
        QTest::newRow("longest a timer holds")
            << "AutoRemoveCall" << longest << RuntimeSettings::LongestSeconds << "";
        QTest::newRow("a second longer") << "AutoRemoveCall"
                                         << "2147484" << RuntimeSettings::LongestSeconds << longest;
        // 4294968 × 1000 ms exceeds 2^32 by 704 ms, so a 32-bit wrap would give a tiny interval;
        // the value is capped instead.
        QTest::newRow("wraps to 704 ms in 32 bits")
            << "AutoRemoveCall"
            << "4294968" << RuntimeSettings::LongestSeconds << longest;
        // Exponent notation is read as a number and capped, not rejected.
        QTest::newRow("beyond 32 bits") << "StatusRefreshTime"
                                        << "1e12" << RuntimeSettings::LongestSeconds << longest;
        // Negative, empty and worded values fall back to the field's default, which is noted as
        // used.
        QTest::newRow("negative") << "CalculateCallLength"
                                  << "-3" << 1 << "1";
        QTest::newRow("emptied box") << "StatusRefreshTime"
                                     << "" << 2 << "2";
        QTest::newRow("words") << "AutoRemoveCall"
                               << "ten" << 1 << "1";
        QTest::newRow("port beyond 16 bits") << "Port"
                                             << "99999" << 1 << "1";
        // A Windows port name is not a number, so Port falls back to 1.
        QTest::newRow("port by its Windows name") << "Port"
                                                  << "COM3" << 1 << "1";
        QTest::newRow("port") << "Port"
                              << "3" << 3 << "";
        QTest::newRow("display port") << "CommPortRodar"
                                      << "x" << 0 << "0";
        // 40000 exceeds the qint16 maximum of 32767, so the pause stays at its default of 20.
        QTest::newRow("display pause beyond 16 bits") << "WriteDisplaySleepMS"
                                                      << "40000" << 20 << "20";
        QTest::newRow("alert sound") << "AlertSound"
                                     << "loud" << 1 << "1";
        // For each sound key, unreadable text keeps its own default: 1 for the alert sound, 0 for
        // the normal sound.
        QTest::newRow("normal sound") << "NormalSound"
                                      << "maybe" << 0 << "0";
        // Keys match in any case. A capitalised key with an unusable value is noted under the
        // canonical spelling.
        QTest::newRow("key in lower case") << "autoremovecall"
                                           << "30" << 30 << "";
        QTest::newRow("key in capitals, unusable") << "PORT"
                                                   << "COM3" << 1 << "1";
    }

    void unusableValues()
    {
        QFETCH(QString, key);
        QFETCH(QString, stored);
        QFETCH(int, expected);
        QFETCH(QString, used);

        m_settings.store()->setValue(QStringLiteral("Settings/") + key, stored);
        RuntimeSettings settings;
        SettingsStore store;
        store.read(settings);
        // Finds the canonical spelling, since both the note and runtimeField use it whatever case
        // was stored.
        QString canonical = key;
        for (const char *name :
             {"AutoRemoveCall", "StatusRefreshTime", "CalculateCallLength", "Port", "CommPortRodar",
              "AlertSound", "NormalSound", "WriteDisplaySleepMS"}) {
            if (key.compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
                canonical = QLatin1String(name);
        }
        QCOMPARE(runtimeField(settings, canonical), expected);
        const QList<UnusableSetting> expectedNotes =
            used.isEmpty() ? QList<UnusableSetting>()
                           : QList<UnusableSetting>{{canonical, stored, used}};
        QCOMPARE(store.unusableValues(), expectedNotes);
        // Every interval fits the timer's milliseconds.
        QVERIFY(settings.cleanQueueInterval().count() <= INT_MAX);
        QVERIFY(settings.clearMessageInterval().count() <= INT_MAX);
        QVERIFY(settings.callLengthsInterval().count() <= INT_MAX);
    }

    // The keys of the other sections follow the same rule: a value the station cannot use is
    // noted under its section, with what is used instead.
    void unusableValuesOfOtherSections_data()
    {
        // Rows give the full section/key path, and the note is expected under that same path.
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("used"); // empty when the stored value is usable

        QTest::newRow("web port, words") << "Web/Port"
                                         << "abc"
                                         << "8080";
        QTest::newRow("web port, negative") << "Web/Port"
                                            << "-1"
                                            << "8080";
        // 0 and 65536 fall back to 8080, while 65535 is kept.
        QTest::newRow("web port 0") << "Web/Port"
                                    << "0"
                                    << "8080";
        QTest::newRow("web port beyond 16 bits") << "Web/Port"
                                                 << "65536"
                                                 << "8080";
        QTest::newRow("web port, highest") << "Web/Port"
                                           << "65535"
                                           << "";
        QTest::newRow("web view on, words") << "Web/Enabled"
                                            << "maybe"
                                            << "0";
        // Parity words are accepted in any case, so "ODD" is kept. Unknown or empty text falls
        // back to even.
        QTest::newRow("parity, words") << "Serial/ReceiverParity"
                                       << "bogus"
                                       << "even";
        QTest::newRow("parity, emptied") << "Serial/ReceiverParity"
                                         << ""
                                         << "even";
        QTest::newRow("parity in capitals") << "Serial/ReceiverParity"
                                            << "ODD"
                                            << "";
        QTest::newRow("three stop bits") << "Serial/ReceiverStopBits"
                                         << "3"
                                         << "1";
        // Only the whole stop-bit counts 1 and 2 are kept; 1.5 and 3 fall back to 1.
        QTest::newRow("one and a half stop bits") << "Serial/ReceiverStopBits"
                                                  << "1.5"
                                                  << "1";
        QTest::newRow("two stop bits") << "Serial/ReceiverStopBits"
                                       << "2"
                                       << "";
        QTest::newRow("window width, words") << "Window/Width"
                                             << "wide"
                                             << "9500";
        QTest::newRow("window width, 20 digits") << "Window/Width"
                                                 << "99999999999999999999"
                                                 << "9500";
        // Geometry keeps the 32-bit signed range: 2147483647 is kept, and one more falls back to
        // 7000.
        QTest::newRow("window height beyond 32 bits") << "Window/Height"
                                                      << "2147483648"
                                                      << "7000";
        QTest::newRow("window height at 32 bits") << "Window/Height"
                                                  << "2147483647"
                                                  << "";
        QTest::newRow("column, 20 digits below zero") << "Window/QueueColumn2"
                                                      << "-99999999999999999999"
                                                      << "3600";
        QTest::newRow("window state, 20 digits") << "Window/State"
                                                 << "99999999999999999999"
                                                 << "0";
    }

    void unusableValuesOfOtherSections()
    {
        QFETCH(QString, key);
        QFETCH(QString, stored);
        QFETCH(QString, used);

        m_settings.store()->setValue(key, stored);
        SettingsStore store;
        RuntimeSettings settings;
        // All three readers run so that a note from any section lands in this store's list.
        store.read(settings);
        WebViewSettings::read(store);
        store.readWindowGeometry();
        const QList<UnusableSetting> expectedNotes =
            used.isEmpty() ? QList<UnusableSetting>() : QList<UnusableSetting>{{key, stored, used}};
        QCOMPARE(store.unusableValues(), expectedNotes);
    }

    // A file edited by hand says yes and no as QSettings writes them, as people write them
    // (yes/no, on/off), or as the settings window's 1 and 0, for every yes/no key; anything
    // else is unusable and said.
    void yesNoValues_data()
    {
        // Each row's text is stored for two yes/no keys at once, and an unusable row expects one
        // note for each.
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("expected");
        QTest::addColumn<bool>("unusable");

        QTest::newRow("true") << "true" << true << false;
        // Surrounding spaces are trimmed and case is ignored, so " True " reads as true.
        QTest::newRow("True, padded") << " True " << true << false;
        QTest::newRow("false") << "false" << false << false;
        QTest::newRow("1") << "1" << true << false;
        QTest::newRow("0") << "0" << false << false;
        QTest::newRow("yes") << "yes" << true << false;
        QTest::newRow("No, padded") << " No " << false << false;
        QTest::newRow("on") << "on" << true << false;
        QTest::newRow("OFF") << "OFF" << false << false;
        QTest::newRow("words") << "maybe" << false << true;
        // Empty text is unusable, not false, so it is noted like any other word.
        QTest::newRow("empty") << "" << false << true;
    }

    void yesNoValues()
    {
        QFETCH(QString, stored);
        QFETCH(bool, expected);
        QFETCH(bool, unusable);
        // Fallbacks the stored value must override: the web view is off and the alert sound
        // on unless the store says otherwise.
        m_settings.store()->setValue(WebKey::Enabled, stored);
        m_settings.store()->setValue(SettingsKey::AlertSound, stored);
        SettingsStore store;
        RuntimeSettings settings;
        store.read(settings);
        QCOMPARE(WebViewSettings::read(store).enabled, expected);
        // The expected fallback comes from a fresh RuntimeSettings, so the check follows its
        // default.
        QCOMPARE(settings.AlertSound, unusable ? RuntimeSettings().AlertSound : expected);

        const QList<UnusableSetting> expectedNotes =
            unusable
                ? QList<UnusableSetting>{{"AlertSound", stored, "1"}, {"Web/Enabled", stored, "0"}}
                : QList<UnusableSetting>();
        QCOMPARE(store.unusableValues(), expectedNotes);
    }

    void keysIgnoreCase()
    {
        // One key is stored in lower case and the other under a lower-case section; both are still
        // found.
        m_settings.store()->setValue(QStringLiteral("Settings/backuplocation"), "/srv/copies");
        m_settings.store()->setValue(QStringLiteral("settings/WRITEDISPLAYSLEEPMS"), "7");
        SettingsStore store;
        QCOMPARE(store.text(SettingsKey::BackupLocation), QStringLiteral("/srv/copies"));
        RuntimeSettings settings;
        store.read(settings);
        QCOMPARE(settings.WriteDisplaySleepMS, qint16(7));

        // Writing leaves one spelling, so the value read later is the one written.
        store.setText(SettingsKey::BackupLocation, QStringLiteral("/srv/other"));
        QCOMPARE(store.text(SettingsKey::BackupLocation), QStringLiteral("/srv/other"));
        const QStringList keys = m_settings.store()->allKeys();
        // After setText only the canonical spelling remains, so no stale copy in another case can
        // be read instead.
        QCOMPARE(keys.filter(QStringLiteral("backuplocation"), Qt::CaseInsensitive),
                 QStringList{"Settings/BackupLocation"});
    }

    // Each unusable value is said once, in one text; a changed value is new.
    void reportSaysEachValueOnce()
    {
        UnusableSettingsReport report;
        const UnusableSetting port{"Port", "COM3", "1"};
        const UnusableSetting removal{"AutoRemoveCall", "99999999999", "2147483"};

        // news returns only entries not reported before, so the same list passed a second time
        // gives nothing.
        QCOMPARE(report.news({port, removal}), (QList<UnusableSetting>{port, removal}));
        QCOMPARE(report.news({port, removal}), QList<UnusableSetting>());
        // text gives one sentence per entry, joined by newlines, with the stored text quoted.
        QCOMPARE(UnusableSettingsReport::text({port, removal}),
                 QStringLiteral("The stored setting Port = 'COM3' cannot be used; 1 is used "
                                "instead.\nThe stored setting AutoRemoveCall = '99999999999' "
                                "cannot be used; 2147483 is used instead."));

        const UnusableSetting otherPort{"Port", "COM4", "1"};
        // A changed stored text for the same key is new, while the unchanged removal entry is not
        // repeated.
        QCOMPARE(report.news({otherPort, removal}), QList<UnusableSetting>{otherPort});
        // Gone and back: said again.
        QCOMPARE(report.news({}), QList<UnusableSetting>());
        QCOMPARE(report.news({port}), QList<UnusableSetting>{port});
        // Cut to the log's 50 characters.
        QCOMPARE(UnusableSettingsReport::auditText(removal),
                 QStringLiteral("AutoRemoveCall='99999999…' unusable, using 2147483"));
    }

    // Only the stored text is cut; the key, the fixed tail and the used value stay whole. In the
    // case above, 14 + 2 + 8 digits + 1 ellipsis + 25 tail characters come to exactly 50.
    void auditTextFitsTheLog()
    {
        const QString text = UnusableSettingsReport::auditText(
            {"CalculateCallLength", QString(300, u'9'), "2147483"});
        QVERIFY(text.size() <= 50);
        QVERIFY(text.startsWith(QStringLiteral("CalculateCallLength='9")));
        QVERIFY(text.endsWith(QStringLiteral("' unusable, using 2147483")));
    }

    // Rows give a width that is also used as the height, plus a second-column width, all bounded
    // to a 19200 × 15360 screen. Width and columns are clamped to 19200, so 40000 gives 19200 and
    // 3e8 gives 19200 for both.
    void geometryBoundedByTheScreen_data()
    {
        QTest::addColumn<double>("width");
        QTest::addColumn<double>("column");
        QTest::addColumn<double>("boundedWidth");
        QTest::addColumn<double>("boundedColumn");

        QTest::newRow("fits") << 9500.0 << 2800.0 << 9500.0 << 2800.0;
        QTest::newRow("wider than the screen") << 40000.0 << 2800.0 << 19200.0 << 2800.0;
        QTest::newRow("absurd") << 3e8 << 3e8 << 19200.0 << 19200.0;
    }

    void geometryBoundedByTheScreen()
    {
        QFETCH(double, width);
        QFETCH(double, column);
        QFETCH(double, boundedWidth);
        QFETCH(double, boundedColumn);
        WindowGeometry geometry;
        geometry.Width = width;
        geometry.Height = width;
        geometry.QueueColumn2 = column;
        const WindowGeometry bounded = geometry.boundedTo(19200, 15360);
        QCOMPARE(bounded.Width, boundedWidth);
        // Height is clamped on its own to the screen's 15360, so 40000 gives 15360 while 9500 is
        // kept.
        QCOMPARE(bounded.Height, qMin(width, 15360.0));
        QCOMPARE(bounded.QueueColumn2, boundedColumn);
    }
};

QTEST_GUILESS_MAIN(tst_SettingsValues)
#include "tst_settingsvalues.moc"

/*
 * Tests how the station's window reports stored settings it cannot use, fits itself to the screen,
 * explains a missing program folder and runs backups. The Station helper makes a temporary program
 * folder with a test database and points the receiver at a device path that is never created. It
 * builds the CallStation, its WebView service and frmMain only on the first window() call, so a
 * test can change settings or programFolder before that call. CursorNotingDialogs passes every
 * dialog to a ScriptedDialogs script, and tests read back the recorded boxes by title and the
 * AppActivity audit rows straight from the database file.
 */
#include "engineprobe.h"
#include "manualclock.h"
#include "recordingsoundplayer.h"
#include "scripteddialogs.h"
#include "shell/ui/frmmain.h"
#include "station/callstation.h"
#include "store/database.h"
#include "testdatabase.h"
#include "testsettings.h"
#include "webview/webview.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QScreen>
#include <QTest>
#include <QTimer>

using namespace std::chrono_literals;

namespace {

// Answers like ScriptedDialogs and notes whether the busy pointer showed at each question.
class CursorNotingDialogs final : public Dialogs
{
public:
    void message(Icon icon, const QString &title, const QString &text) override
    {
        script.message(icon, title, text);
    }
    bool question(const QString &title, const QString &text, Icon icon) override
    {
        // The cursor state is recorded before the script answers, so each entry shows the pointer
        // while that question was asked. Entries are appended in the order the questions come.
        busyAtQuestion.append(QGuiApplication::overrideCursor() != nullptr);
        return script.question(title, text, icon);
    }
    Action abortRetryIgnore(const QString &title, const QString &text) override
    {
        return script.abortRetryIgnore(title, text);
    }
    std::optional<QString> input(const QString &title, const QString &prompt,
                                 const QString &initial) override
    {
        return script.input(title, prompt, initial);
    }
    std::optional<QString> saveFileName(const QString &title, const QString &folder,
                                        const QString &filter) override
    {
        return script.saveFileName(title, folder, filter);
    }
    std::optional<QString> openFileName(const QString &title, const QString &folder,
                                        const QString &filter) override
    {
        return script.openFileName(title, folder, filter);
    }

    ScriptedDialogs script;
    QList<bool> busyAtQuestion;
};

// The station over a program folder with its database; the receiver is a device that is not
// there, which the station reports and survives.
struct Station
{
    // Serial/COM1 names a file inside the temporary folder that is never made, so opening the
    // receiver fails and the station has to carry on without it.
    Station()
    {
        TestDatabase::createFile(Database::filePath(folder.path()));
        settings.store()->setValue("Serial/COM1", folder.filePath("no-such-device"));
    }

    frmMain &window()
    {
        // The station and window are built once, and later calls return the same window. Settings
        // and programFolder changed after the first call have no effect on the build. An empty
        // programFolder falls back to the temporary folder.
        if (!m_window) {
            m_station = std::make_unique<CallStation>(CallStation::Environment{
                clock, sounds, programFolder.isEmpty() ? folder.path() : programFolder});
            m_station->addService(std::make_unique<WebView>(*m_station));
            m_window =
                std::make_unique<frmMain>(frmMain::Environment{*m_station, dialogs, 20ms});
        }
        return *m_window;
    }

    // Reads every AppActivity row from the file itself rather than through the engine, so tests
    // can count exactly how many times an entry was written.
    QStringList audit() const
    {
        QStringList actions;
        for (const auto &row :
             TestDatabase::rowsIn(Database::filePath(folder.path()),
                                  QStringLiteral("SELECT [Action] FROM AppActivity")))
            actions.append(row.first().toString());
        return actions;
    }

    // Matches titles exactly and keeps the recorded order; returns an empty list when no box has
    // that title.
    QList<ScriptedDialogs::Box> boxesTitled(const QString &title) const
    {
        QList<ScriptedDialogs::Box> result;
        for (const auto &box : dialogs.script.boxes) {
            if (box.title == title)
                result.append(box);
        }
        return result;
    }

    QTemporaryDir folder;
    QString programFolder;
    TestSettings settings;
    ManualClock clock;
    RecordingSoundPlayer sounds;
    CursorNotingDialogs dialogs;

private:
    // m_window is declared after m_station, so it is destroyed first and never outlives the
    // station it holds by reference. The public members declared above, including the clock,
    // sounds and dialogs, outlive both.
    std::unique_ptr<CallStation> m_station;
    std::unique_ptr<frmMain> m_window;
};

} // namespace

class tst_StationSettings : public QObject
{
    Q_OBJECT

    QTemporaryDir m_runtime;

private Q_SLOTS:
    // Set once for the whole process, before any station starts. m_runtime keeps the folder alive
    // as long as the test object.
    void initTestCase() { qputenv("XDG_RUNTIME_DIR", QFile::encodeName(m_runtime.path())); }

    // Stored values a timer cannot hold are cut to what it can, and said once; the station
    // keeps running on them.
    void unusableSettingsAreSaidAtStartUp()
    {
        Station station;
        // 2147484 seconds is 2147484000 ms, beyond the int maximum of 2147483647. The value is cut
        // to 2147483, giving the 2147483000 ms interval checked below.
        station.settings.store()->setValue("Settings/AutoRemoveCall", "2147484");
        // A usable value: it is kept as 30 and adds nothing to the box.
        station.settings.store()->setValue("Settings/statusrefreshtime", "30");
        station.settings.store()->setValue("Settings/Port", "COM3");
        QVERIFY(station.window().Load());
        const EngineTimer cleanQueue = engineTimer(station.window().station(), "timCleanQueue");
        QCOMPARE(cleanQueue.interval, 2147483000);
        QVERIFY(cleanQueue.active);
        QCOMPARE(station.window().runtimeSettings().StatusRefreshTime, 30);
        const auto boxes = station.boxesTitled(QStringLiteral("Settings"));
        // Both unusable values share one box, their sentences joined by a newline in the order the
        // test expects.
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes.first().text,
                 QStringLiteral("The stored setting AutoRemoveCall = '2147484' cannot be used; "
                                "2147483 is used instead.\nThe stored setting Port = 'COM3' "
                                "cannot be used; 1 is used instead."));

        // Applying unchanged values again must not add a second box, so what has been reported is
        // remembered between applies.
        station.window().applySettings(); // the same values again: nothing new to say
        QCOMPARE(station.boxesTitled(QStringLiteral("Settings")).size(), 1);
    }

    // The keys of the receiver's line and of the web view follow the rule of the operating
    // keys: each value the station cannot use is said once, in the box, the band and the audit
    // log, with the value used instead.
    void unusableValuesOfEverySectionAreSaidOnce_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("used");

        // Each row gives the key, the stored text and the value the station reports using. The
        // port rows cover text, a negative number, 0, and 65536, one past the 16-bit range.
        QTest::newRow("web port, words") << "Web/Port"
                                         << "abc"
                                         << "8080";
        QTest::newRow("web port, negative") << "Web/Port"
                                            << "-1"
                                            << "8080";
        QTest::newRow("web port 0") << "Web/Port"
                                    << "0"
                                    << "8080";
        QTest::newRow("web port beyond 16 bits") << "Web/Port"
                                                 << "65536"
                                                 << "8080";
        QTest::newRow("web view on, words") << "Web/Enabled"
                                            << "maybe"
                                            << "0";
        QTest::newRow("parity") << "Serial/ReceiverParity"
                                << "bogus"
                                << "even";
        QTest::newRow("stop bits") << "Serial/ReceiverStopBits"
                                   << "3"
                                   << "1";
    }

    void unusableValuesOfEverySectionAreSaidOnce()
    {
        QFETCH(QString, key);
        QFETCH(QString, stored);
        QFETCH(QString, used);
        Station station;
        station.settings.store()->setValue(key, stored);
        QVERIFY(station.window().Load());

        // The same sentence must reach the box and the notice band. The audit log gets the shorter
        // form built below.
        const QString said = QStringLiteral("The stored setting %1 = '%2' cannot be used; %3 is "
                                            "used instead.")
                                 .arg(key, stored, used);
        const auto boxes = station.boxesTitled(QStringLiteral("Settings"));
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes.first().text, said);
        auto *band = station.window().findChild<QLabel *>(QStringLiteral("lblNotice"));
        // On failure the band's text is printed; a missing band prints an empty string instead of
        // dereferencing null.
        QVERIFY2(band && band->text().contains(said), qPrintable(band ? band->text() : QString()));
        const QString entry = QStringLiteral("%1='%2' unusable, using %3").arg(key, stored, used);
        QCOMPARE(station.audit().count(entry), 1);

        station.window().applySettings(); // the same value again: nothing new to say
        QCOMPARE(station.boxesTitled(QStringLiteral("Settings")).size(), 1);
        // The audit entry is also written only once across the two applies.
        QCOMPARE(station.audit().count(entry), 1);
    }

    void windowFitsTheScreen_data()
    {
        QTest::addColumn<QString>("width");
        // One plain integer and one in exponent form, 3e8 being 300000000; both are far larger
        // than any screen.
        QTest::newRow("40000 twips") << "40000";
        QTest::newRow("3e8 twips") << "3e8";
    }

    void windowFitsTheScreen()
    {
        QFETCH(QString, width);
        Station station;
        station.settings.store()->setValue("Window/Width", width);
        station.settings.store()->setValue("Window/Height", width);
        // The same oversized value goes into width, height and the first queue column.
        station.settings.store()->setValue("Window/QueueColumn1", width);
        QVERIFY(station.window().Load());
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        QVERIFY(station.window().width() <= screen.width());
        QVERIFY(station.window().height() <= screen.height());
        // Size alone is not enough: the frame, including its border, must also lie within the
        // available area.
        const QRect window = station.window().frameGeometry();
        QVERIFY2(screen.contains(window),
                 qPrintable(QStringLiteral("window %1,%2 %3x%4 on %5,%6 %7x%8")
                                .arg(window.x())
                                .arg(window.y())
                                .arg(window.width())
                                .arg(window.height())
                                .arg(screen.x())
                                .arg(screen.y())
                                .arg(screen.width())
                                .arg(screen.height())));
    }

    // The start-up message about the program folder names the folder, and nothing of Windows.
    void startUpMessageNamesWhatIsMissing()
    {
        Station station;
        // Set before the first window() call so the station is built on a folder that does not
        // exist, and Load fails.
        station.programFolder = station.folder.filePath("gone");
        QVERIFY(!station.window().Load());
        const auto boxes = station.boxesTitled(QStringLiteral("Incorrect Installation"));
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes.first().text,
                 QStringLiteral("Corvalo does not appear to be installed correctly. The program "
                                "folder %1 is missing or not writable: Corvalo keeps its "
                                "database there.")
                     .arg(QDir::toNativeSeparators(station.programFolder)));
    }

    // The busy pointer covers the copy only, never the question about today's copy.
    void backupQuestionHasTheOrdinaryPointer()
    {
        Station station;
        QVERIFY(station.window().Load());
        // The first run asks nothing. The completion box arrives later, so QTRY polls for it.
        station.window().runBackup();
        QCOMPARE(QGuiApplication::overrideCursor(), nullptr);
        QTRY_COMPARE(station.boxesTitled(QStringLiteral("Backup Complete")).size(), 1);
        station.dialogs.script.answers = {"Yes"};
        station.window().runBackup();
        // Exactly one false across both runs: only the second run asked a question, and no
        // override cursor was set while it was asked.
        QCOMPARE(station.dialogs.busyAtQuestion, QList<bool>{false});
        QCOMPARE(QGuiApplication::overrideCursor(), nullptr);
        QTRY_COMPARE(station.boxesTitled(QStringLiteral("Backup Complete")).size(), 2);
    }

    // A copy that cannot be written says where, and leaves nothing of itself behind.
    void failedBackupSaysWhereAndCleansUp()
    {
        Station station;
        QVERIFY(station.window().Load());
        QDir backup(station.folder.filePath("Backup"));
        // A directory with the .partial name is made in the backup folder so that writing the copy
        // fails.
        QVERIFY(backup.mkpath("2026-03-14 Corvalo.mdb.partial"));
        station.window().runBackup();
        QTRY_VERIFY(!station.boxesTitled(QStringLiteral("Error creating Backup")).isEmpty());
        const auto box = station.boxesTitled(QStringLiteral("Error creating Backup")).last();
        QCOMPARE(box.text,
                 QStringLiteral("An error occured while attempting to create backup\n70 - The "
                                "backup cannot be written in %1. Check that the folder is "
                                "writable, or choose another backup folder in Settings.")
                     .arg(QDir::toNativeSeparators(backup.path())));
        QCOMPARE(QGuiApplication::overrideCursor(), nullptr);
        // QDir::Files leaves out the planted directory, so an empty list means the failed copy
        // left no file behind.
        QCOMPARE(backup.entryList(QDir::Files), QStringList());
    }
};

// QTEST_MAIN makes a QApplication here because the tests build widgets.
QTEST_MAIN(tst_StationSettings)
#include "tst_stationsettings.moc"

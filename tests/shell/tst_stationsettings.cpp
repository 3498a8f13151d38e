#include "engineprobe.h"
#include "manualclock.h"
#include "recordingsoundplayer.h"
#include "scripteddialogs.h"
#include "shell/ui/frmmain.h"
#include "station/callstation.h"
#include "store/database.h"
#include "testdatabase.h"
#include "testsettings.h"

#include <QAction>
#include <QApplication>
#include <QDir>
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
    Station()
    {
        TestDatabase::createFile(Database::filePath(folder.path()));
        settings.store()->setValue("Serial/COM1", folder.filePath("no-such-device"));
    }

    frmMain &window()
    {
        if (!m_window) {
            m_station = std::make_unique<CallStation>(CallStation::Environment{
                clock, sounds, programFolder.isEmpty() ? folder.path() : programFolder});
            m_window =
                std::make_unique<frmMain>(frmMain::Environment{*m_station, dialogs, {}, 20ms});
        }
        return *m_window;
    }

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
    std::unique_ptr<CallStation> m_station;
    std::unique_ptr<frmMain> m_window;
};

} // namespace

class tst_StationSettings : public QObject
{
    Q_OBJECT

    QTemporaryDir m_runtime;

private Q_SLOTS:
    void initTestCase() { qputenv("XDG_RUNTIME_DIR", QFile::encodeName(m_runtime.path())); }

    // Stored values a timer cannot hold are cut to what it can, and said once; the station
    // keeps running on them.
    void unusableSettingsAreSaidAtStartUp()
    {
        Station station;
        station.settings.store()->setValue("Settings/AutoRemoveCall", "2147484");
        station.settings.store()->setValue("Settings/statusrefreshtime", "30");
        station.settings.store()->setValue("Settings/Port", "COM3");
        QVERIFY(station.window().Load());
        const EngineTimer cleanQueue = engineTimer(station.window().station(), "timCleanQueue");
        QCOMPARE(cleanQueue.interval, 2147483000);
        QVERIFY(cleanQueue.active);
        QCOMPARE(station.window().runtimeSettings().StatusRefreshTime, 30);
        const auto boxes = station.boxesTitled(QStringLiteral("Settings"));
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes.first().text,
                 QStringLiteral("The stored setting AutoRemoveCall = '2147484' cannot be used; "
                                "2147483 is used instead.\nThe stored setting Port = 'COM3' "
                                "cannot be used; 1 is used instead."));

        station.window().applySettings(); // the same values again: nothing new to say
        QCOMPARE(station.boxesTitled(QStringLiteral("Settings")).size(), 1);
    }

    void windowFitsTheScreen_data()
    {
        QTest::addColumn<QString>("width");
        QTest::newRow("40000 twips") << "40000";
        QTest::newRow("3e8 twips") << "3e8";
    }

    void windowFitsTheScreen()
    {
        QFETCH(QString, width);
        Station station;
        station.settings.store()->setValue("Window/Width", width);
        station.settings.store()->setValue("Window/Height", width);
        station.settings.store()->setValue("Window/QueueColumn1", width);
        QVERIFY(station.window().Load());
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        QVERIFY(station.window().width() <= screen.width());
        QVERIFY(station.window().height() <= screen.height());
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
        station.window().runBackup();
        QCOMPARE(QGuiApplication::overrideCursor(), nullptr);
        station.dialogs.script.answers = {"Yes"};
        station.window().runBackup();
        QCOMPARE(station.dialogs.busyAtQuestion, QList<bool>{false});
        QCOMPARE(QGuiApplication::overrideCursor(), nullptr);
        QCOMPARE(station.dialogs.script.boxes.last().title, QStringLiteral("Backup Complete"));
    }

    // A copy that cannot be written says where, and leaves nothing of itself behind.
    void failedBackupSaysWhereAndCleansUp()
    {
        Station station;
        QVERIFY(station.window().Load());
        QDir backup(station.folder.filePath("Backup"));
        QVERIFY(backup.mkpath("2026-03-14 Corvalo.mdb.partial"));
        station.window().runBackup();
        const auto box = station.dialogs.script.boxes.last();
        QCOMPARE(box.title, QStringLiteral("Error creating Backup"));
        QCOMPARE(box.text,
                 QStringLiteral("An error occured while attempting to create backup\n70 - The "
                                "backup cannot be written in %1. Check that the folder is "
                                "writable, or choose another backup folder in Settings.")
                     .arg(QDir::toNativeSeparators(backup.path())));
        QCOMPARE(QGuiApplication::overrideCursor(), nullptr);
        QCOMPARE(backup.entryList(QDir::Files), QStringList());
    }
};

QTEST_MAIN(tst_StationSettings)
#include "tst_stationsettings.moc"

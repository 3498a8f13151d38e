/*
 * Exercises the main monitor window end to end with Qt Test. Each test builds a Station, edits its
 * settings store and calls Load. It then writes receiver lines, advances the manual clock, or
 * triggers menu actions and keys. Results are read back from the queue views and labels found by
 * object name, the status text, the audit log, the titles and answers held by the scripted
 * dialogs, and the database. Modal Qt dialogs opened by an action are handled by zero-delay
 * single-shot timers that run inside the dialog's own loop and close it.
 */
#include "callpoints/ui/frmcallpoints.h"
#include "controls/ui/screenplacement.h"
#include "intake/clsqueueitems.h"
#include "intake/ui/debugconsole.h"
#include "manualclock.h"
#include "monitor/queuelistmodel.h"
#include "monitor/ui/newsticker.h"
#include "monitor/ui/queuelistview.h"
#include "recordingsoundplayer.h"
#include "scripteddialogs.h"
#include "shell/ui/desktopidentity.h"
#include "shell/ui/frmmain.h"
#include "store/database.h"
#include "testdatabase.h"
#include "testsettings.h"
#include "teststation.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressDialog>
#include <QPushButton>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <QWindow>

#include <memory>
#include <optional>

using namespace std::chrono_literals;
using namespace Qt::StringLiterals;

// Each private slot is one test, run by QTEST_MAIN in declaration order. A slot ending in _data
// supplies rows to the slot of the same name without it. Tests share no Station, only the runtime
// folder below.
class tst_frmMain : public QObject
{
    Q_OBJECT

    // The user's runtime folder; the single-copy lock does not depend on it.
    QTemporaryDir m_runtime;

private Q_SLOTS:
    // Runs once before the first test, so every window sees this temporary folder as its runtime
    // folder unless a test points the variable elsewhere and puts it back.
    void initTestCase() { qputenv("XDG_RUNTIME_DIR", QFile::encodeName(m_runtime.path())); }

    void missingDatabaseEndsStartUp()
    {
        Station station;
        // Deleting the database file is the only change from a working station. Load must then
        // refuse, show exactly one box and create no new file, and the window is never shown.
        QFile::remove(Database::filePath(station.folder.path()));
        QVERIFY(!station.window().Load());
        QCOMPARE(station.dialogs.titles(), QStringList{"Cannot find DB"});
        QVERIFY(station.dialogs.boxes.first().text.startsWith("An Error occured while attempting"));
        QVERIFY(!QFile::exists(Database::filePath(station.folder.path())));
        QVERIFY(!station.window().isVisible());
    }

    void portThatCannotOpenStillRuns()
    {
        Station station;
        // Port 9 maps through Serial/COM9 to a device path that does not exist, so opening fails
        // with DeviceNotFoundError. The numbered error box comes first and the Port Error box
        // second.
        station.settings.store()->setValue("Settings/Port", "9");
        // A name as long as udev gives an adapter: the log keeps the cause and the name's
        // start.
        station.settings.store()->setValue(
            "Serial/COM9", "/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0");
        QVERIFY(station.window().Load());
        QCOMPARE(station.dialogs.titles(),
                 (QStringList{QStringLiteral("Error %1").arg(int(QSerialPort::DeviceNotFoundError)),
                              "Port Error"}));
        QCOMPARE(station.dialogs.boxes.last().text, QStringLiteral("Could not open Port 9"));
        QCOMPARE(station.dialogs.boxes.last().icon, Dialogs::Icon::Exclamation);
        // Unlike a missing database, a port that fails to open still lets Load succeed and show
        // the window.
        QVERIFY(station.window().isVisible());
        QCOMPARE(station.audit(),
                 (QStringList{u"Receiver port lost: usb-FTDI_FT232R_USB_UART\u2026"_s,
                              "Started Corvalo"}));
        // The status settles to Port Closed through the event loop, not during Load, hence the
        // QTRY.
        QTRY_COMPARE(station.window().statusText(), QStringLiteral("Status: Port Closed"));
    }

    void secondCopyEndsSilently()
    {
        Station first;
        QVERIFY(first.window().Load());
        // Another user, or the same one with another runtime folder, on the same database.
        QTemporaryDir otherRuntime;
        // The variable is switched before the second window is built, so that window takes the
        // other runtime folder. Its refusal shows the single-copy lock follows the shared database
        // folder.
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(otherRuntime.path()));
        ScriptedDialogs dialogs;
        {
            // The second station reuses the first one's clock, sounds and folder, so both open the
            // same database file.
            CallStation station({first.clock, first.sounds, first.folder.path()});
            frmMain second({station, dialogs, 20ms});
            // The refusal shows no box at all, as checked below, and adds nothing to the first
            // station's audit log.
            QVERIFY(!second.Load());
        }
        // Restored only after the inner block has destroyed the second window, so later tests run
        // with the suite's own runtime folder.
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(m_runtime.path()));
        QVERIFY(dialogs.boxes.isEmpty());
        QCOMPARE(first.audit(), QStringList{"Started Corvalo"});

        // A station on another database runs beside it.
        Station other;
        // A fresh Station has its own folder and so its own database; it starts while the first is
        // still loaded.
        QVERIFY(other.window().Load());
        QCOMPARE(other.audit(), QStringList{"Started Corvalo"});
    }

    void assistCallShowsAboveNormalCalls()
    {
        Station station;
        QVERIFY(station.window().Load());
        QVERIFY(station.dialogs.boxes.isEmpty());
        // As the lines written below show, lvwQueue0 takes assist calls and lvwQueue1 normal
        // calls. The assist list, its label and its image stay hidden until an assist call
        // arrives.
        auto *assist = station.child<QueueListView>("lvwQueue0");
        auto *normal = station.child<QueueListView>("lvwQueue1");
        QVERIFY(assist->isHidden());
        QVERIFY(station.child<QLabel>("lblAssist")->isHidden());
        // Recorded so the normal list's drop can be checked once the assist list appears above it.
        const int normalTopAlone = normal->y();

        // Two lines in one write, each ended by a carriage return: NN0002 lands in the normal list
        // and NA0012 in the assist list.
        QVERIFY(station.receiver.write("NN0002\rNA0012\r"));
        QTRY_COMPARE(assist->model()->rowCount(), 1);
        QVERIFY(!assist->isHidden());
        QVERIFY(!station.child<QLabel>("lblAssist")->isHidden());
        QVERIFY(!station.child<QLabel>("imgAssist")->isHidden());
        QVERIFY(normal->y() > assist->y() + assist->height());
        QVERIFY(normal->y() > normalTopAlone);
        // Columns are the call point, the arrival time by the manual clock, and the length, which
        // starts at 00:00.
        QCOMPARE(rowTexts(assist, 0), (QStringList{"0012", "14/03/2026  10:00:00 AM", "00:00"}));
        QCOMPARE(rowTexts(normal, 0).first(), QStringLiteral("0002"));
        QCOMPARE(station.window().statusText(), QStringLiteral("Status: Incoming Call"));

        // 75 seconds is 1 minute 15 seconds, so both lists read 01:15 once the lengths tick
        // repaints them.
        station.clock.advance(75);
        QTRY_COMPARE(rowTexts(assist, 0).last(), QStringLiteral("01:15"));
        QCOMPARE(rowTexts(normal, 0).last(), QStringLiteral("01:15"));
    }

    // The lengths' tick only repaints the rows: nothing else (a close, a box) runs inside it.
    void callLengthsTickRunsNothingElse()
    {
        Station station;
        QVERIFY(station.window().Load());
        auto *normal = station.child<QueueListView>("lvwQueue1");
        QVERIFY(station.receiver.write("NN0002\r"));
        QTRY_COMPARE(normal->model()->rowCount(), 1);
        station.clock.advance(75);
        bool ranMeanwhile = false;
        // Queued, so the lambda can only run when the event loop next turns.
        QMetaObject::invokeMethod(
            &station.window(), [&ranMeanwhile] { ranMeanwhile = true; }, Qt::QueuedConnection);
        // Emitting timeout directly runs the tick handler synchronously. Had the handler spun the
        // event loop, for instance by showing a box, the queued lambda would already have run.
        QMetaObject::invokeMethod(station.child<QTimer>("timCallLengths"), "timeout");
        QVERIFY(!ranMeanwhile);
        QCOMPARE(rowTexts(normal, 0).last(), QStringLiteral("01:15"));
        // Turning the loop here proves the lambda was pending all along.
        QTRY_VERIFY(ranMeanwhile);
    }

    void cancelledCallTurnsGreenAndLeaves()
    {
        Station station;
        // With automatic removal on, a cancelled call leaves its list by itself after being shown
        // as ended.
        station.settings.store()->setValue("Settings/AutoRemoveCall", "1");
        QVERIFY(station.window().Load());
        auto *assist = station.child<QueueListView>("lvwQueue0");
        auto *normal = station.child<QueueListView>("lvwQueue1");

        QVERIFY(station.receiver.write("NA0001\r"));
        QTRY_COMPARE(assist->model()->rowCount(), 1);
        // Taken while the assist list is showing, to check below that the normal list moves back
        // up once it goes.
        const int normalTopWithAssist = normal->y();
        // 3725 seconds is 62 minutes 5 seconds. The cancel freezes the length at 62:05 and turns
        // the text pure green.
        station.clock.advance(3725);
        QVERIFY(station.receiver.write("NC0001\r"));
        QTRY_COMPARE(assist->model()->index(0, 0).data(Qt::ForegroundRole).value<QColor>(),
                     QColor(0, 255, 0));
        QCOMPARE(rowTexts(assist, 0).last(), QStringLiteral("62:05"));

        // One more second is enough for the cancelled row to be removed, which hides the empty
        // assist list and its label.
        station.clock.advance(1);
        QTRY_VERIFY(assist->isHidden());
        QCOMPARE(assist->model()->rowCount(), 0);
        QVERIFY(station.child<QLabel>("lblAssist")->isHidden());
        QVERIFY(normal->y() < normalTopWithAssist);
    }

    // A call past its escalate threshold turns red, is counted in the status bar and sounds
    // again; a cancel ends it.
    void escalatedCallIsCountedAndShown_data()
    {
        QTest::addColumn<QString>("callLengthsEvery");
        // The value goes to Settings/CalculateCallLength, the lengths timer's period in seconds; 0
        // leaves that timer stopped.
        QTest::newRow("lengths every second") << "1";
        // The colours change as a call passes a threshold, not only with the lengths.
        QTest::newRow("lengths not running") << "0";
    }

    void escalatedCallIsCountedAndShown()
    {
        QFETCH(QString, callLengthsEvery);
        Station station;
        station.settings.store()->setValue("Settings/CalculateCallLength", callLengthsEvery);
        QVERIFY(station.window().Load());
        auto *normal = station.child<QueueListView>("lvwQueue1");
        auto *late = station.child<QLabel>("lblLateCalls");
        QVERIFY(late->isHidden());

        QVERIFY(station.receiver.write("NN0001\r"));
        QTRY_COMPARE(normal->model()->rowCount(), 1);
        // Sounds from the call's arrival are cleared, so the check below sees only the repeat
        // played on escalation.
        station.sounds.clear();
        // After 300 seconds the call is escalated: the late-calls label shows a count of 1 and the
        // row takes the escalated background.
        station.clock.advance(300);
        QTRY_VERIFY(!late->isHidden());
        QCOMPARE(late->text(), QStringLiteral("Calls waiting too long: 1"));
        QCOMPARE(normal->model()->index(0, 0).data(Qt::BackgroundRole).value<QColor>(),
                 QueueListModel::EscalatedBackground);
        QTRY_VERIFY(station.sounds.played().contains(SoundPlayer::NormalCallSound));

        // Cancelling the only late call drops the count to zero, which hides the label.
        QVERIFY(station.receiver.write("NC0001\r"));
        QTRY_VERIFY(late->isHidden());
    }

    void statusFallsBackToWaiting()
    {
        Station station;
        // A one-second refresh time lets the status fall back to Waiting within the three-second
        // wait below.
        station.settings.store()->setValue("Settings/StatusRefreshTime", "1");
        QVERIFY(station.window().Load());
        auto *info = station.child<QLineEdit>("txtInfo");
        QVERIFY(station.receiver.write("NN0004\r"));
        QTRY_COMPARE(info->text(), QStringLiteral("Status: Incoming Call"));
        // Incoming Call is shown in blue and Waiting in black, so each text's colour is checked
        // too.
        QCOMPARE(info->palette().color(QPalette::Text), QColor(Qt::blue));
        QTRY_COMPARE_WITH_TIMEOUT(info->text(), QStringLiteral("Status: Waiting"), 3000);
        QCOMPARE(info->palette().color(QPalette::Text), QColor(Qt::black));
    }

    // A demo is never taken for a live ward: every status text and the title say so.
    void demoSaysSoThroughout()
    {
        Station station;
        station.demo = true;
        station.settings.store()->setValue("Settings/StatusRefreshTime", "1");
        QVERIFY(station.window().Load());
        QCOMPARE(station.window().windowTitle(), QStringLiteral("Corvalo Demo"));
        QCOMPARE(station.child<QLabel>("lblTitle")->text(), QStringLiteral("Corvalo Demo"));
        auto *info = station.child<QLineEdit>("txtInfo");
        // Even the first status, before any call, carries the Demo prefix.
        QCOMPARE(info->text(), QStringLiteral("Demo - Status: Waiting"));
        QVERIFY(station.receiver.write("NN0004\r"));
        QTRY_COMPARE(info->text(), QStringLiteral("Demo - Status: Incoming Call"));
        QCOMPARE(station.window().statusText(), info->text());
        QTRY_COMPARE_WITH_TIMEOUT(info->text(), QStringLiteral("Demo - Status: Waiting"), 3000);
    }

    void testKeysNeedTheConsole()
    {
        Station station;
        QVERIFY(station.window().Load());
        frmMain &window = station.window();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        auto *console = station.child<DebugConsole>("txtDebug");
        auto *normal = station.child<QueueListView>("lvwQueue1");

        // With the console hidden, Ctrl+3 injects nothing.
        QTest::keyClick(&window, Qt::Key_3, Qt::ControlModifier);
        station.settle();
        QCOMPARE(normal->model()->rowCount(), 0);

        // Ctrl+D toggles the debug console; the same key hides it again at the end.
        QTest::keyClick(&window, Qt::Key_D, Qt::ControlModifier);
        QVERIFY(console->isVisible());
        // Ctrl+Shift+3 is not the test key, so the queue stays empty even with the console open.
        QTest::keyClick(&window, Qt::Key_3, Qt::ControlModifier | Qt::ShiftModifier);
        station.settle();
        QCOMPARE(normal->model()->rowCount(), 0);
        // Plain Ctrl+3 with the console open feeds NN0002 as if received, so it shows in the
        // normal list and in the console's log.
        QTest::keyClick(&window, Qt::Key_3, Qt::ControlModifier);
        QTRY_COMPARE(normal->model()->rowCount(), 1);
        QCOMPARE(rowTexts(normal, 0).first(), QStringLiteral("0002"));
        QVERIFY(console->text().contains(QStringLiteral("NN0002")));

        QTest::keyClick(&window, Qt::Key_D, Qt::ControlModifier);
        QVERIFY(!console->isVisible());
    }

    void consoleKeepsReceiverInput()
    {
        Station station;
        QVERIFY(station.window().Load());
        auto *console = station.child<DebugConsole>("txtDebug");
        QVERIFY(station.receiver.write("NA0005\r"));
        // The console logs each received line with its carriage return written as <CR> and the
        // manual clock's time, even while hidden.
        QTRY_VERIFY(console->text().contains(QStringLiteral("NA0005<CR> 10:00:00")));
        QVERIFY(console->isHidden());
        // A double-click on the console's viewport empties its text.
        QTest::mouseDClick(console->viewport(), Qt::LeftButton);
        QCOMPARE(console->text(), QString());
    }

    void tickerShowsTodaysCounts()
    {
        Station station;
        QVERIFY(station.window().Load());
        // Three calls, two normal and one assist, then cancels for 0001 and 0003, which leaves
        // 0002 open.
        QVERIFY(station.receiver.write("NN0001\rNN0002\rNA0003\rNC0001\rNC0003\r"));
        auto *normal = station.child<QueueListView>("lvwQueue1");
        QTRY_COMPARE(normal->model()->rowCount(), 2);
        // Counted again as each call ends, not only once a minute.
        auto *ticker = station.child<NewsTicker>("NewsTicker");
        // Only ended calls are counted here: one normal plus one assist gives a total of 2. Ending
        // 0002 below makes it 2 normal and 3 in all.
        QTRY_COMPARE(ticker->text(),
                     QStringLiteral(
                         "Number of Calls today;Standard Calls: 1;Assist Calls: 1;Total Calls: 2"));
        QVERIFY(station.receiver.write("NC0002\r"));
        QTRY_COMPARE(ticker->text(),
                     QStringLiteral(
                         "Number of Calls today;Standard Calls: 2;Assist Calls: 1;Total Calls: 3"));
    }

    void closingRecordsAndSavesButExitDoesNot()
    {
        Station station;
        QVERIFY(station.window().Load());
        station.window().resize(800, 600);
        // Closing records Close in the audit log and saves the window's geometry into the settings
        // store.
        station.window().close();
        QCOMPARE(station.audit(), (QStringList{"Started Corvalo", "Close Corvalo"}));
        // Checked against a lower bound only, since the stored width is not the 800 pixels passed
        // to resize.
        QVERIFY(station.settings.store()->value("Window/Width").toDouble() > 11000);
        station.closeWindow();

        // Clearing the store also drops the receiver's line settings. The next two lines restore
        // no parity and the pseudo-terminal path on COM1 before loading again.
        station.settings.clear();
        station.settings.store()->setValue("Serial/ReceiverParity", "none");
        station.settings.store()->setValue("Serial/COM1", station.receiver.slavePath());
        QVERIFY(station.window().Load());
        QSignalSpy exit(&station.window(), &frmMain::exitRequested);
        auto *fileExit = station.child<QAction>("mnuFileExit");
        QCOMPARE(fileExit->shortcut(), QKeySequence(QStringLiteral("Ctrl+X")));

        // Asked first, and No (the default) keeps the station taking calls.
        fileExit->trigger();
        // No answer is scripted, so the question gets its default No. exitRequested is not
        // emitted, and the prompt is the only box shown.
        QCOMPARE(exit.size(), 0);
        QCOMPARE(station.dialogs.texts(),
                 QStringList{"Stop monitoring calls? Calls will not be recorded until Corvalo is "
                             "started again."});
        // The station still records calls after the refusal, seen as a row in CallTransactions.
        QVERIFY(station.receiver.write("NN0008\r"));
        QTRY_COMPARE(station.rows(QStringLiteral("SELECT CallPointCode FROM CallTransactions")),
                     (QList<QVariantList>{{"0008"}}));

        station.dialogs.answers = {QStringLiteral("Yes")};
        fileExit->trigger();
        QCOMPARE(exit.size(), 1);
        station.closeWindow();
        QCOMPARE(station.audit(), (QStringList{"Started Corvalo", "Close Corvalo",
                                               "Started Corvalo", "Exit Corvalo"}));
        // Unlike close, exit records Exit and writes no geometry, so the cleared store still lacks
        // Window/Width.
        QVERIFY(!station.settings.store()->contains("Window/Width"));
    }

    void aboutShowsTheReceiverLine()
    {
        Station station;
        station.settings.store()->setValue("Settings/Port", "3");
        station.settings.store()->setValue("Serial/COM3", "/dev/corvalo-no-such-port");
        QVERIFY(station.window().Load());
        QString info;
        // The timer fires inside the modal loop that trigger() starts, reads the About box's extra
        // text and closes it so trigger() returns. If no splash-screen dialog is active, info
        // stays empty and the comparison fails.
        QTimer::singleShot(0, [&info] {
            auto *about = qobject_cast<frmSplashscreen *>(QApplication::activeModalWidget());
            if (!about)
                return;
            info = about->additionalInfo();
            about->close();
        });
        station.child<QAction>("mnuAbout")->trigger();
        // The station's line is set to no parity for its pseudo-terminal.
        QCOMPARE(info, QStringLiteral("COM Port: 3 - Settings: 4800,n,8,1"));
    }

    void whatsNewOpensFromTheFileMenu()
    {
        Station station;
        QVERIFY(station.window().Load());
        QString title;
        // Same pattern: read the active modal dialog's title from inside its own loop, then close
        // it so trigger() returns.
        QTimer::singleShot(0, [&title] {
            if (QWidget *dialog = QApplication::activeModalWidget()) {
                title = dialog->windowTitle();
                dialog->close();
            }
        });
        station.child<QAction>("mnuFileWhatsNew")->trigger();
        QCOMPARE(title, QStringLiteral("What's New"));
    }

    void callShowsTheNameSavedBeforeStartUp()
    {
        Station station;
        {
            // A separate named connection writes the call point's display name before the window
            // opens the database.
            QSqlDatabase conn =
                QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("setup"));
            conn.setDatabaseName(Database::filePath(station.folder.path()));
            QVERIFY(conn.open());
            QSqlQuery(conn).exec(QStringLiteral(
                "INSERT INTO CallPoints ([Value], DisplayValue) VALUES ('0012', 'Garden Room')"));
            conn.close();
        }
        // Removed only after the block has destroyed conn; Qt warns when a connection is removed
        // while a QSqlDatabase still uses it.
        QSqlDatabase::removeDatabase(QStringLiteral("setup"));
        QVERIFY(station.window().Load());
        QVERIFY(station.receiver.write("NA0012\r"));
        auto *assist = station.child<QueueListView>("lvwQueue0");
        QTRY_COMPARE(assist->model()->rowCount(), 1);
        // The saved display name replaces the code 0012 in the first column.
        QCOMPARE(rowTexts(assist, 0).first(), QStringLiteral("Garden Room"));
    }

    void setupCallPointsOpensOneWindow()
    {
        Station station;
        QVERIFY(station.window().Load());
        QVERIFY(QTest::qWaitForWindowActive(&station.window()));
        // Ctrl+E opens call-point setup as a child of the window. Asking again through the menu
        // still leaves exactly one such child.
        QTest::keyClick(&station.window(), Qt::Key_E, Qt::ControlModifier);
        auto *first = station.window().findChild<frmCallPoints *>();
        QVERIFY(first);
        QVERIFY(first->isVisible());
        station.child<QAction>("mnuSetupCallPoints")->trigger();
        QCOMPARE(station.window().findChildren<frmCallPoints *>().size(), 1);
        // The monitor goes on behind it.
        QVERIFY(station.receiver.write("NN0003\r"));
        QTRY_COMPARE(station.child<QueueListView>("lvwQueue1")->model()->rowCount(), 1);
    }

    void settingsApplyTakesEffectAtOnce()
    {
        Station station;
        QVERIFY(station.window().Load());
        // A second pseudo-terminal, whose path replaces the one stored for COM1 below.
        PseudoTerminal otherReceiver;
        station.settings.store()->setValue("Settings/StatusRefreshTime", "5");
        station.settings.store()->setValue("Settings/CalculateCallLength", "3");
        station.settings.store()->setValue("Settings/AutoRemoveCall", "0");
        // The same port number, now wired to another device: only a reopen finds it.
        station.settings.store()->setValue("Serial/COM1", otherReceiver.slavePath());

        // Clicks OK in the settings dialog from inside its modal loop, applying the values written
        // to the store above.
        QTimer::singleShot(0, [] {
            if (QWidget *settings = QApplication::activeModalWidget())
                settings->findChild<QPushButton *>("cmdOK")->click();
        });
        station.child<QAction>("mnuSetupSettings")->trigger();

        // StatusRefreshTime 5 gives a 5000 ms clear-message timer, and CalculateCallLength 3 gives
        // a 3000 ms lengths timer. Both apply without restarting.
        QCOMPARE(station.window().runtimeSettings().StatusRefreshTime, 5);
        QCOMPARE(station.child<QTimer>("timCallLengths")->interval(), 3000);
        QCOMPARE(engineTimer(station.station(), "timCleanQueue").interval, 1000);
        QCOMPARE(station.child<QTimer>("timClearMessage")->interval(), 5000);
        QVERIFY(station.child<QTimer>("timCallLengths")->isActive());
        // A line from the new device reaching the queue proves the port was reopened on the new
        // path.
        QVERIFY(otherReceiver.write("NN0005\r"));
        QTRY_COMPARE(station.child<QueueListView>("lvwQueue1")->model()->rowCount(), 1);
        QCOMPARE(station.audit(), (QStringList{"Started Corvalo", "Opened Corvalo Settings",
                                               "Saved Corvalo Settings"}));
    }

    void backupAsksBeforeReplacingTodaysCopy()
    {
        Station station;
        QVERIFY(station.window().Load());
        // The file name comes from the manual clock's day. The Backup folder does not exist until
        // the first backup creates it.
        const QString copy = station.folder.filePath("Backup/2026-03-14 Corvalo.mdb");
        QVERIFY(!QFileInfo::exists(station.folder.filePath("Backup")));
        station.child<QAction>("mnuFileBackup")->trigger();
        // Dialog titles accumulate over the test, so later checks skip earlier ones with mid():
        // one box here, then two per repeat.
        QTRY_COMPARE(station.dialogs.titles(), QStringList{"Backup Complete"});
        QCOMPARE(station.dialogs.boxes.last().text,
                 QStringLiteral("Backup was successfully written to ") +
                     QDir::toNativeSeparators(copy));
        QVERIFY(QFileInfo::exists(copy));
        const QDateTime written = QFileInfo(copy).lastModified();

        // No to the overwrite question leaves the copy's modification time unchanged and reports
        // No Backup.
        station.dialogs.answers = {"No"};
        station.child<QAction>("mnuFileBackup")->trigger();
        QCOMPARE(station.dialogs.titles().mid(1), (QStringList{"Overwrite Backup?", "No Backup"}));
        QCOMPARE(station.dialogs.boxes.last().text,
                 QStringLiteral("Existing backup was not overwritten."));
        QCOMPARE(QFileInfo(copy).lastModified(), written);

        // Yes overwrites, giving the fourth and fifth titles.
        station.dialogs.answers = {"Yes"};
        station.child<QAction>("mnuFileBackup")->trigger();
        QTRY_COMPARE(station.dialogs.titles().mid(3),
                     (QStringList{"Overwrite Backup?", "Backup Complete"}));

        // 24 × 3600 = 86400 seconds moves the clock to the next day, so the copy gets a new name
        // and no overwrite question is asked.
        station.clock.advance(24 * 3600);
        station.child<QAction>("mnuFileBackup")->trigger();
        QTRY_COMPARE(station.dialogs.titles().mid(5), QStringList{"Backup Complete"});
        QVERIFY(QFileInfo::exists(station.folder.filePath("Backup/2026-03-15 Corvalo.mdb")));
    }

    // The copy runs beside the window, under a progress dialog: the window goes on with its
    // events meanwhile, and a second backup waits until the first has ended.
    void backupRunsBesideTheWindow()
    {
        Station station;
        QVERIFY(station.window().Load());
        auto *backup = station.child<QAction>("mnuFileBackup");
        backup->trigger();
        // trigger() returns before the copy ends. There is no box yet, the action is disabled so a
        // second backup cannot start, and a progress dialog sits under the window.
        QCOMPARE(station.dialogs.titles(), QStringList());
        QVERIFY(!backup->isEnabled());
        QVERIFY(station.window().findChild<QProgressDialog *>());
        QTRY_COMPARE(station.dialogs.titles(), QStringList{"Backup Complete"});
        QVERIFY(backup->isEnabled());
        // The finished copy passes SQLite's integrity check.
        QCOMPARE(TestDatabase::rowsIn(station.folder.filePath("Backup/2026-03-14 Corvalo.mdb"),
                                      "PRAGMA integrity_check"),
                 (QList<QVariantList>{{"ok"}}));
    }

    // Cancelled, the copy says nothing and leaves no part of itself: there is today's copy
    // whole, when it was done before Cancel was heard, or none. Backup is there again.
    void cancelledBackupSaysNothing()
    {
        Station station;
        QVERIFY(station.window().Load());
        auto *backup = station.child<QAction>("mnuFileBackup");
        backup->trigger();
        // QPointer turns null when the progress dialog is destroyed, which the wait below relies
        // on.
        QPointer<QProgressDialog> progress = station.window().findChild<QProgressDialog *>();
        QVERIFY(progress);
        progress->findChild<QPushButton *>()->click(); // Cancel
        QTRY_VERIFY(!progress);
        QVERIFY(backup->isEnabled());
        QCOMPARE(station.dialogs.titles(), QStringList());
        const QDir folder(station.folder.filePath("Backup"));
        const QStringList left = folder.entryList(QDir::Files);
        // Either outcome is accepted, since Cancel may be heard after the copy has ended. The
        // failure message lists whatever files were left.
        QVERIFY2(left.isEmpty() || left == QStringList{"2026-03-14 Corvalo.mdb"},
                 qPrintable(left.join(u',')));
        // A copy that was kept must still be a whole database.
        if (!left.isEmpty())
            QCOMPARE(TestDatabase::rowsIn(folder.filePath(left.first()), "PRAGMA integrity_check"),
                     (QList<QVariantList>{{"ok"}}));
    }

    void backupToAMissingFolderFails()
    {
        Station station;
        station.settings.store()->setValue("Settings/BackupLocation",
                                           station.folder.filePath("nowhere"));
        QVERIFY(station.window().Load());
        station.child<QAction>("mnuFileBackup")->trigger();
        // Unlike a successful backup, the failure is reported at once, in one exclamation box with
        // fixed leading text.
        QCOMPARE(station.dialogs.titles(), QStringList{"Error creating Backup"});
        QVERIFY(station.dialogs.boxes.last().text.startsWith(
            "An error occured while attempting to create backup\n76 - "));
        QCOMPARE(station.dialogs.boxes.last().icon, Dialogs::Icon::Exclamation);
    }

    void ownWindowOpensBesideTheMonitor_data()
    {
        QTest::addColumn<QRect>("owner");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<std::optional<QPoint>>("expected");

        const QRect area(0, 0, 1920, 1080);
        // 800 + 700 = 1500 fits within 1920, so the window sits at the owner's right edge and top.
        QTest::newRow("room on the right") << QRect(0, 100, 800, 600) << QSize(700, 500)
                                           << std::optional<QPoint>(QPoint(800, 100));
        // The right side overflows (1900 + 700 > 1920), but 1000 − 700 = 300 fits on the left.
        QTest::newRow("room on the left only")
            << QRect(1000, 0, 900, 600) << QSize(700, 500) << std::optional<QPoint>(QPoint(300, 0));
        // A top at the owner's 900 would end at 1400, so it is raised to 1080 − 500 = 580.
        QTest::newRow("kept on screen at the foot") << QRect(0, 900, 800, 180) << QSize(700, 500)
                                                    << std::optional<QPoint>(QPoint(800, 580));
        // The owner spans 300 to 1600. Neither 1600 + 700 nor 300 − 700 fits the screen, so no
        // point is given.
        QTest::newRow("no room either side")
            << QRect(300, 0, 1300, 1080) << QSize(700, 500) << std::optional<QPoint>();
    }

    void ownWindowOpensBesideTheMonitor()
    {
        QFETCH(QRect, owner);
        QFETCH(QSize, size);
        QFETCH(std::optional<QPoint>, expected);
        QCOMPARE(ScreenPlacement::besideOwner(QRect(0, 0, 1920, 1080), owner, size), expected);
    }

    // A call raises the monitor; the station's own windows belong to it, so they stay above it
    // and whoever types in them keeps seeing what they type.
    void ownWindowsBelongToTheMonitor()
    {
        Station station;
        QVERIFY(station.window().Load());
        // Waits until the window is shown, so it has a native window handle to compare against.
        QVERIFY(QTest::qWaitForWindowExposed(&station.window()));
        station.child<QAction>("mnuSetupCallPoints")->trigger();
        station.child<QAction>("mnuReportApplicationActivity")->trigger();
        for (const char *name : {"frmCallPoints", "frmRunReport"}) {
            auto *own = station.window().findChild<QWidget *>(QLatin1String(name));
            QVERIFY2(own && own->isVisible(), name);
            // Each own window's native window is transient for the monitor's, the link that keeps
            // it above the monitor when a call raises it.
            QCOMPARE(own->windowHandle()->transientParent(), station.window().windowHandle());
        }

        QWindow *settingsParent = nullptr;
        // The modal settings dialog is read from inside its own loop and closed so trigger()
        // returns.
        QTimer::singleShot(0, [&settingsParent] {
            if (QWidget *settings = QApplication::activeModalWidget()) {
                settingsParent = settings->windowHandle()->transientParent();
                settings->close();
            }
        });
        station.child<QAction>("mnuSetupSettings")->trigger();
        QCOMPARE(settingsParent, station.window().windowHandle());
    }

    // A dock or task bar ties the window to the menu entry and shows the program's icon, also
    // when the program runs from its build folder with no icon in the theme.
    void desktopKnowsTheProgram()
    {
        DesktopIdentity::apply();
        // apply() sets the application's desktop file name and a window icon that yields a
        // non-empty 48-pixel pixmap.
        QCOMPARE(QGuiApplication::desktopFileName(), QStringLiteral("org.corvalo.Corvalo"));
        QVERIFY(!QApplication::windowIcon().pixmap(48, 48).isNull());
    }

    void debugModeFromTheCommandLine()
    {
        Station station;
        // With /D among the arguments, the window's runtime settings report debug mode without
        // Load being called.
        station.arguments = {QStringLiteral("/D")};
        QVERIFY(station.window().runtimeSettings().DebugMode);
    }
};

// QTEST_MAIN creates the QApplication the widget tests need and runs every slot. The moc include
// supplies Q_OBJECT's code for a class declared in a .cpp file.
QTEST_MAIN(tst_frmMain)
#include "tst_frmmain.moc"

/*
 * Drives the upload of the call-point table to a zone display from a call point window, with a
 * receiver on one pseudo-terminal and the display captured on another. Each test builds a fresh
 * Fixture, sets the zone dialog's answer and the scripted message-box answers, then calls WriteQM
 * (or run, which also reports the outcome) and checks the UploadOutcome, the bytes that reached
 * the display and the state of the receiver, writer, panel and window. Bytes are checked with QTRY
 * because the capture reads them only as the event loop delivers them.
 */
#include "base/runtimesettings.h"
#include "callpoints/ui/frmcallpoints.h"
#include "displays/ui/displayupload.h"
#include "displays/ui/uploadpanel.h"
#include "intake/receiverport.h"
#include "manualclock.h"
#include "ptycapture.h"
#include "scripteddialogs.h"
#include "station/settingsstore.h"
#include "testdatabase.h"
#include "testsettings.h"
#include "zonedialogdriver.h"

#include <QLabel>
#include <QProgressBar>
#include <QSqlQuery>
#include <QTest>

#include <memory>

namespace {

// A 32-byte header (15 + 1 + 16) followed by 512 records of 16 bytes each, 8224 bytes in all.
constexpr int TransmissionLength = 15 + 1 + 16 + 512 * 16;

// The bytes the display must receive for a directory holding only 0001 "Bathroom 1", type 1,
// zones 1 and 2, with zones 1 and 6 chosen on 14 March 2026; written out by hand.
QByteArray workedExample()
{
    // Header: 15 + 1 + 8 + 1 + 7 characters, the 32 bytes counted in TransmissionLength.
    QByteArray bytes = "LLLLLLLLLLLLLLL"
                       "0"
                       "14-03-26"
                       "\x21"
                       "       ";
    // The one stored point fills record 1: 15 characters of name padded with blanks plus one final
    // byte, 16 in all.
    bytes += "Bathroom 1     \x43";
    // Every number with no row in the directory is sent as a placeholder "Point n", padded to 15
    // and ended by a zero byte, so all 512 records are 16 bytes long.
    for (int n = 2; n <= 512; ++n)
        bytes += QStringLiteral("Point %1").arg(n).leftJustified(15).toLatin1() + '\0';
    return bytes;
}

// A call point window on a fresh database, a receiver listening on one pseudo-terminal and a
// display on another (COM1 and COM2).
struct Fixture
{
    Fixture()
    {
        // COM1 is the receiver's line and COM2 the display's; the port numbers used below are
        // resolved to these device paths.
        settings.store()->setValue("Serial/COM1", receiverLine.slavePath());
        settings.store()->setValue("Serial/COM2", display.device());
        // The display is on port 2, apart from the receiver, unless a test changes it.
        runtime.CommPortRodar = 2;
        // No pause between writes, so a whole table goes out at once; the cancel tests raise it to
        // leave time to act mid-upload.
        runtime.WriteDisplaySleepMS = 0;
        line.device = receiverLine.slavePath();
        line.parity = QSerialPort::NoParity;
        // The receiver starts open on its line; the shared-port tests check that it is still, or
        // again, open afterwards.
        receiver.TestAndOpenPort(line);
        QSqlQuery query(db.connection());
        // The directory holds just this one row; all other records of the 512 come out as
        // placeholders.
        query.exec("INSERT INTO CallPoints ([Value], DisplayValue, CallPointType, Zone1, Zone2) "
                   "VALUES ('0001', 'Bathroom 1', 1, 1, 1)");
        // The window is owned by owner, so it is deleted when owner is; owner is declared after
        // the database and dialogs, so that happens while they still exist.
        window = new frmCallPoints(db.connection(), dialogs, &owner);
    }

    // Each call builds a new DisplayUpload; the two callbacks close and reopen the receiver on its
    // own line, for when the display shares its port.
    DisplayUpload upload()
    {
        return DisplayUpload({[this] { receiver.close(); },
                              [this] { receiver.TestAndOpenPort(line); }, runtime, store, dialogs,
                              db.connection(), clock, &owner});
    }
    // Asks for a table of 512 records.
    UploadOutcome WriteQM() { return upload().WriteQM(panel(), *window, 512); }

    frmZoneSelection *zoneDialog() const
    {
        // The zone dialog is made as a direct child of owner; null until some upload has created
        // it.
        return owner.findChild<frmZoneSelection *>(QString(), Qt::FindDirectChildrenOnly);
    }
    UploadPanel &panel() { return window->uploadPanel(); }

    TestSettings settings;
    SettingsStore store;
    TestDatabase db;
    PseudoTerminal receiverLine;
    PtyCapture display;
    SerialLine line;
    ReceiverPort receiver;
    RuntimeSettings runtime;
    ScriptedDialogs dialogs;
    ManualClock clock;
    QWidget owner;
    frmCallPoints *window = nullptr;
};

} // namespace

class tst_DisplayUpload : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Checks the header and all 512 records against the hand-written bytes, and that a finished
    // upload leaves the receiver, the window and the display port as they were.
    void sendsTheWorkedExampleByteForByte()
    {
        Fixture f;
        // Must be set before WriteQM, which runs the zone dialog itself and returns only when the
        // upload has ended.
        uploadWithZones({1, 6});
        const UploadOutcome outcome = f.WriteQM();
        QCOMPARE(outcome.result, UploadOutcome::Result::Completed);
        QCOMPARE(outcome.recordsSent, 512);
        QTRY_COMPARE(f.display.bytes.size(), TransmissionLength);
        QCOMPARE(f.display.bytes, workedExample());
        // WriteQM shows no message on success; reporting the outcome is left to run.
        QVERIFY(f.dialogs.boxes.isEmpty());
        // The display has its own port here, so the writer keeps it open after the upload.
        QVERIFY(f.panel().commWriteRodar().isOpen());
        QVERIFY(f.panel().isHidden());
        QVERIFY(f.window->isVisible());
        QVERIFY(f.receiver.isOpen());
    }

    // With the usual pause the record under way is finished, and no other is begun.
    void cancelStopsBeforeTheNextRecord_data()
    {
        QTest::addColumn<int>("way");
        QTest::newRow("Cancel button") << 0;
        QTest::newRow("Escape") << 1;
        QTest::newRow("closing the window") << 2;
    }

    void cancelStopsBeforeTheNextRecord()
    {
        QFETCH(int, way);
        Fixture f;
        // A 20 ms pause per record gives the 2 ms watch time to see progress and cancel between
        // records.
        f.runtime.WriteDisplaySleepMS = 20;
        auto *bar = f.window->findChild<QProgressBar *>("ProgressBar1");
        int cancelledAt = 0;
        auto *watch = new QTimer(f.window);
        watch->setInterval(2);
        QObject::connect(watch, &QTimer::timeout, f.window, [&, watch, way] {
            // Waits until at least two records have gone out and the panel shows them.
            if (!bar->isVisible() || bar->value() < 2)
                return;
            // Stopped first so that the cancel happens once.
            watch->stop();
            // The bar value at the moment of cancelling must equal the records sent: the one under
            // way finishes, the next never starts.
            cancelledAt = bar->value();
            if (way == 0) {
                f.window->findChild<QPushButton *>("cmdCancelUpload")->click();
            } else if (way == 1) {
                f.window->activateWindow();
                QVERIFY(QTest::qWaitForWindowActive(f.window));
                QTest::keyClick(f.window, Qt::Key_Escape);
            } else {
                // Closing the window is refused while uploading and counts as a cancel.
                QVERIFY(!f.window->close());
            }
        });
        watch->start();
        uploadWithZones({1});
        const UploadOutcome outcome = f.WriteQM();
        QCOMPARE(outcome.result, UploadOutcome::Result::Cancelled);
        QVERIFY(cancelledAt >= 2);
        QCOMPARE(outcome.recordsSent, cancelledAt);
        // Header plus 16 bytes per record sent; cancelling at 2 gives 32 + 32 = 64 bytes.
        QTRY_COMPARE(f.display.bytes.size(), 32 + 16 * cancelledAt);
        QVERIFY(f.panel().isHidden());
        QVERIFY(f.panel().commWriteRodar().isOpen());
        QVERIFY(f.window->isVisible());
    }

    // The panel covers the window's inner area and follows its size.
    void panelCoversTheWindow()
    {
        Fixture f;
        f.window->show();
        f.panel().showProgress(512);
        f.window->resize(900, 700);
        QWidget *area = f.window->centralWidget();
        QTRY_COMPARE(f.panel().geometry(), area->rect());
        auto *bar = f.panel().findChild<QProgressBar *>("ProgressBar1");
        auto *label = f.panel().findChild<QLabel *>("lblProgress");
        auto *cancel = f.panel().findChild<QPushButton *>("cmdCancelUpload");
        QCOMPARE(label->text(), QStringLiteral("Please Wait..."));
        QCOMPARE(cancel->text(), QStringLiteral("Cancel"));
        // The bar's top edge sits at half the inner area's height.
        QCOMPARE(bar->y(), area->height() / 2);
        // Equal margins left and right of the bar.
        QCOMPARE(bar->x() + bar->width() + bar->x(), area->width());
        // The label ends right above the bar; the Cancel button is right-aligned with it and below
        // it.
        QCOMPARE(label->geometry().bottom() + 1, bar->y());
        QCOMPARE(cancel->geometry().right(), bar->geometry().right());
        QVERIFY(cancel->y() > bar->geometry().bottom());
        QCOMPARE(bar->maximum(), 512);
        QVERIFY(f.panel().isVisible());
    }

    // Port 0 is refused before anything starts: no zone dialog is made and the display port is
    // never opened.
    void unsetPortIsRefused()
    {
        Fixture f;
        f.runtime.CommPortRodar = 0;
        QCOMPARE(f.WriteQM().result, UploadOutcome::Result::NotStarted);
        QCOMPARE(f.dialogs.titles(), QStringList{"Incorrect Quaymark COMM Port number"});
        QCOMPARE(f.dialogs.texts(),
                 QStringList{"Please correctly configure the COM Port for Quaymark. The selected "
                             "port 0 is not functional."});
        QCOMPARE(f.dialogs.boxes.first().icon, Dialogs::Icon::Exclamation);
        QCOMPARE(f.zoneDialog(), nullptr);
        QVERIFY(!f.panel().commWriteRodar().isOpen());
    }

    // Port 1 is the receiver's own; answering No cancels before the zone dialog and leaves the
    // receiver open.
    void sharedPortAnsweredNoKeepsTheReceiver()
    {
        Fixture f;
        f.runtime.CommPortRodar = 1;
        f.dialogs.answers = {"No"};
        QCOMPARE(f.WriteQM().result, UploadOutcome::Result::Cancelled);
        QCOMPARE(f.dialogs.titles(), QStringList{"Stop Corvalo for Quaymark upload?"});
        QCOMPARE(f.dialogs.boxes.first().icon, Dialogs::Icon::Stop);
        QCOMPARE(f.dialogs.texts().first(),
                 QStringLiteral("Corvalo and the Quaymark uploader are sharing COMM Port 1. \n\n"
                                "If you choose to continue Corvalo will not function and will "
                                "require a restart. \n\nYou need to ensure that the Quaymark "
                                "Display is connected to COMM Port 1. Do you wish to stop Corvalo "
                                "and upload to the Quaymark Display?"));
        QVERIFY(f.receiver.isOpen());
        QCOMPARE(f.zoneDialog(), nullptr);
    }

    // The receiver is closed while the table goes out on its port, and has the port back
    // when the upload ends.
    void sharedPortAnsweredYesLendsThePortForTheUpload()
    {
        Fixture f;
        // Two numbers that lead to one device share it as much as one number does.
        f.settings.store()->setValue("Serial/COM2", f.receiverLine.slavePath());
        f.dialogs.answers = {"Yes"};
        QList<ReceiverPort::State> during;
        // Records the receiver's state at the start of each record sent.
        QObject::connect(&f.panel().commWriteRodar(), &DisplayWriter::recordStarting, f.window,
                         [&f, &during] { during.append(f.receiver.state()); });
        uploadWithZones({});
        QCOMPARE(f.WriteQM().result, UploadOutcome::Result::Completed);
        QCOMPARE(f.dialogs.titles(), QStringList{"Stop Corvalo for Quaymark upload?"});
        // One entry per record: all 512 went out.
        QCOMPARE(during.size(), 512);
        // The receiver was never open while a record was written.
        QVERIFY(!during.contains(ReceiverPort::State::Open));
        // Unlike the unshared case, the writer gives the port up after the upload so the receiver
        // can have it back.
        QVERIFY(!f.panel().commWriteRodar().isOpen());
        QCOMPARE(f.receiver.state(), ReceiverPort::State::Open);
    }

    void zoneDialogCancelSendsNothing_data()
    {
        QTest::addColumn<int>("way");
        QTest::newRow("Cancel button") << 0;
        QTest::newRow("Escape") << 1;
        QTest::newRow("close box") << 2;
    }

    // Ticks zone 3 and then cancels the dialog in each of three ways; nothing must be sent.
    void zoneDialogCancelSendsNothing()
    {
        QFETCH(int, way);
        Fixture f;
        whenZoneDialogShows([way](frmZoneSelection &dialog) {
            zoneBox(dialog, 3)->setChecked(true);
            if (way == 0)
                dialog.findChild<QPushButton *>("cmdCancel")->click();
            else if (way == 1)
                QTest::keyClick(&dialog, Qt::Key_Escape);
            else
                dialog.close();
        });
        const UploadOutcome outcome = f.WriteQM();
        QCOMPARE(outcome.result, UploadOutcome::Result::Cancelled);
        // Cancelling in the zone dialog means no records were even counted for sending.
        QCOMPARE(outcome.recordCount, 0);
        QVERIFY(f.zoneDialog()->CancelPressed());
        // The tick made before cancelling is not kept.
        QVERIFY(!zoneBox(*f.zoneDialog(), 3)->isChecked());
        QVERIFY(!f.panel().commWriteRodar().isOpen());
        QVERIFY(!f.window->isVisible());
        // Gives any stray bytes time to reach the capture before checking that none came.
        QTest::qWait(20);
        QCOMPARE(f.display.bytes, QByteArray());
    }

    // The dialog is made once, captioned with the zone names, and keeps the last ticks.
    void zoneDialogIsReused()
    {
        Fixture f;
        // Zone captions come from the Settings table; a zone with no name there is shown as "Z"
        // and its number, as zone 6 is.
        QSqlQuery(f.db.connection()).exec("UPDATE Settings SET Zone1 = 'North Wing'");
        uploadWithZones({2, 5});
        QCOMPARE(f.WriteQM().result, UploadOutcome::Result::Completed);
        frmZoneSelection *first = f.zoneDialog();
        QCOMPARE(zoneBox(*first, 1)->text(), QStringLiteral("North Wing"));
        QCOMPARE(zoneBox(*first, 6)->text(), QStringLiteral("Z6"));
        QCOMPARE(first->windowTitle(), QStringLiteral("Form1"));

        // Renamed after the dialog exists; the reused dialog keeps its first caption.
        QSqlQuery(f.db.connection()).exec("UPDATE Settings SET Zone1 = 'Renamed'");
        QList<bool> ticks;
        whenZoneDialogShows([&ticks](frmZoneSelection &dialog) {
            for (int zone = 1; zone <= 6; ++zone)
                ticks.append(zoneBox(dialog, zone)->isChecked());
            dialog.findChild<QPushButton *>("cmdCancel")->click();
        });
        f.WriteQM();
        QCOMPARE(f.zoneDialog(), first);
        // The reused dialog opens with zones 2 and 5 still ticked from the first upload.
        QCOMPARE(ticks, (QList<bool>{false, true, false, false, true, false}));
        QCOMPARE(zoneBox(*first, 1)->text(), QStringLiteral("North Wing"));
    }

    // In debug mode an unset port is not refused: the progress runs to 512 but no byte reaches the
    // display.
    void debugModeIsADryRun()
    {
        Fixture f;
        f.runtime.DebugMode = true;
        f.runtime.CommPortRodar = 0;
        f.runtime.WriteDisplaySleepMS = 20;
        uploadWithZones({1});
        const UploadOutcome outcome = f.WriteQM();
        QCOMPARE(outcome.result, UploadOutcome::Result::Completed);
        QVERIFY(outcome.dryRun);
        QCOMPARE(f.window->findChild<QProgressBar *>("ProgressBar1")->value(), 512);
        QVERIFY(f.dialogs.boxes.isEmpty());
        QTest::qWait(20);
        QCOMPARE(f.display.bytes, QByteArray());
    }

    // The display port is still opened, and the receiver holds it: Ignore goes on dry.
    void debugModeAsksNothingAboutASharedPort()
    {
        Fixture f;
        f.runtime.DebugMode = true;
        f.runtime.CommPortRodar = 1;
        f.dialogs.answers = {"Ignore"};
        uploadWithZones({});
        QCOMPARE(f.WriteQM().result, UploadOutcome::Result::Completed);
        QCOMPARE(f.dialogs.boxes.size(), 1);
        // The one box is the port-open error, answered Ignore; no shared-port question comes
        // first.
        QVERIFY(f.dialogs.texts().first().endsWith(" in WriteQM."));
        QVERIFY(f.receiver.isOpen());
    }

    // Each row gives the answers to the open-error boxes, how many boxes must appear and the
    // result, stored as int for the data column.
    void portThatCannotOpen_data()
    {
        QTest::addColumn<QStringList>("answers");
        QTest::addColumn<int>("boxes");
        QTest::addColumn<int>("result");
        QTest::newRow("abort") << QStringList{"Abort"} << 1
                               << int(UploadOutcome::Result::Cancelled);
        QTest::newRow("retry, then abort")
            << QStringList{"Retry", "Abort"} << 2 << int(UploadOutcome::Result::Cancelled);
        QTest::newRow("ignore") << QStringList{"Ignore"} << 1 << int(UploadOutcome::Result::Failed);
    }

    void portThatCannotOpen()
    {
        QFETCH(QStringList, answers);
        QFETCH(int, boxes);
        QFETCH(int, result);
        Fixture f;
        // A device path that does not exist, so opening the display port fails.
        f.settings.store()->setValue("Serial/COM2", "/dev/corvalo-no-such-display");
        f.dialogs.answers = {answers.begin(), answers.end()};
        uploadWithZones({1});
        const UploadOutcome outcome = f.WriteQM();
        QCOMPARE(int(outcome.result), result);
        QCOMPARE(f.dialogs.boxes.size(), boxes);
        for (const auto &box : f.dialogs.boxes) {
            QCOMPARE(box.icon, Dialogs::Icon::Exclamation);
            QCOMPARE(box.title, QString());
            // Each open-error box begins with the QSerialPort error number and " - " and ends with
            // " in WriteQM.".
            QVERIFY2(box.text.startsWith(
                         QStringLiteral("%1 - ").arg(int(QSerialPort::DeviceNotFoundError))),
                     qPrintable(box.text));
            QVERIFY(box.text.endsWith(" in WriteQM."));
        }
        QVERIFY(f.panel().isHidden());
        // Only Ignore goes on to fail; the message then reports that nothing was sent.
        if (outcome.result == UploadOutcome::Result::Failed)
            QCOMPARE(outcome.message(), QStringLiteral("Upload to Display has failed: 0 of 512 "
                                                       "records were sent (the display port is "
                                                       "not open)."));
    }

    // Unplugging as record 10 starts leaves records 1 to 9 sent, so the failure message must say
    // "9 of 512".
    void unpluggedDisplayGivesTheTrueMessage()
    {
        Fixture f;
        f.runtime.WriteDisplaySleepMS = 1;
        QObject::connect(&f.panel().commWriteRodar(), &DisplayWriter::recordStarting, f.window,
                         [&f](int number) {
                             if (number == 10)
                                 f.display.unplug();
                         });
        uploadWithZones({1});
        // run performs the upload and then reports its outcome in a message box, hiding the
        // window.
        f.upload().run(f.panel(), *f.window);
        QCOMPARE(f.dialogs.titles(), QStringList{"Upload Failed"});
        QCOMPARE(f.dialogs.boxes.first().icon, Dialogs::Icon::Exclamation);
        QVERIFY2(f.dialogs.texts().first().startsWith(
                     "Upload to Display has failed: 9 of 512 records were sent ("),
                 qPrintable(f.dialogs.texts().first()));
        QVERIFY(!f.window->isVisible());
        QVERIFY(f.panel().isHidden());
    }

    // Through run a completed upload is reported with an information box, and the window is
    // hidden, unlike WriteQM alone.
    void completedUploadSaysSo()
    {
        Fixture f;
        uploadWithZones({1});
        f.upload().run(f.panel(), *f.window);
        QCOMPARE(f.dialogs.titles(), QStringList{"Task Complete"});
        QCOMPARE(f.dialogs.texts(), QStringList{"Upload to Display has completed."});
        QCOMPARE(f.dialogs.boxes.first().icon, Dialogs::Icon::Information);
        QVERIFY(!f.window->isVisible());
    }
};

QTEST_MAIN(tst_DisplayUpload)
#include "tst_displayupload.moc"

/*
 * Runs the upload through the main window's "Display Upload..." menu entry on a full station, with
 * its database in a temporary folder and the receiver and zone display on pseudo-terminals. One
 * test sends a call over the receiver line while the table goes out and checks that it is shown
 * and recorded before the upload is cancelled. The other lends the receiver's port to the upload
 * and checks that the notice band, the status line and the audit log follow the receiver's closing
 * and reopening.
 */
#include "callpoints/ui/frmcallpoints.h"
#include "displays/ui/uploadpanel.h"
#include "intake/clsqueueitems.h"
#include "manualclock.h"
#include "ptycapture.h"
#include "recordingsoundplayer.h"
#include "scripteddialogs.h"
#include "shell/ui/frmmain.h"
#include "station/callstation.h"
#include "store/database.h"
#include "testdatabase.h"
#include "testsettings.h"
#include "zonedialogdriver.h"

#include <QAction>
#include <QFileInfo>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

#include <memory>

using namespace std::chrono_literals;

namespace {

// A running station with its receiver on COM1 and a zone display on COM2, both
// pseudo-terminals, and the default pause between characters.
struct Station
{
    Station()
    {
        // The database file must exist before the station is created on that folder.
        TestDatabase::createFile(Database::filePath(folder.path()));
        settings.store()->setValue("Serial/ReceiverParity", "none");
        settings.store()->setValue("Serial/COM1", receiver.slavePath());
        settings.store()->setValue("Serial/COM2", display.device());
        // The display is on port 2, apart from the receiver on port 1, unless a test changes it.
        settings.store()->setValue("Settings/CommPortRodar", "2");
        station =
            std::make_unique<CallStation>(CallStation::Environment{clock, sounds, folder.path()});
        window = std::make_unique<frmMain>(frmMain::Environment{*station, dialogs, 20ms});
    }

    // Chooses "Display Upload..."; returns when the upload has ended.
    void upload() { window->findChild<QAction *>("mnuDisplayUpload")->trigger(); }

    // Null until the call points window has been made; progress below allows for that.
    frmCallPoints *callPoints() const { return window->findChild<frmCallPoints *>(); }

    // Reads the audit log straight from the database file rather than through the station.
    QStringList audit() const
    {
        QStringList actions;
        for (const QVariantList &row :
             TestDatabase::rowsIn(Database::filePath(folder.path()),
                                  QStringLiteral("SELECT [Action] FROM AppActivity")))
            actions.append(row.first().toString());
        return actions;
    }

    // The calls recorded so far, read through a connection of the test's own.
    QStringList recordedCalls()
    {
        // CallPoint followed by CallCode: the receiver line "NA0012\r" is recorded as "0012NA".
        QStringList calls;
        for (const QVariantList &row : TestDatabase::rowsIn(
                 Database::filePath(folder.path()),
                 QStringLiteral("SELECT CallPoint || CallCode FROM CallTransactions")))
            calls.append(row.first().toString());
        return calls;
    }

    QTemporaryDir folder;
    TestSettings settings;
    PseudoTerminal receiver;
    PtyCapture display;
    ManualClock clock;
    RecordingSoundPlayer sounds;
    ScriptedDialogs dialogs;
    std::unique_ptr<CallStation> station;
    std::unique_ptr<frmMain> window;
};

} // namespace

class tst_DisplayUploadCommand : public QObject
{
    Q_OBJECT

    // The single-copy lock lives here, away from any station the user runs.
    QTemporaryDir m_runtime;

private Q_SLOTS:
    // Points the runtime directory at this test's own temporary folder before any station starts.
    void initTestCase() { qputenv("XDG_RUNTIME_DIR", QFile::encodeName(m_runtime.path())); }

    // Calls come in, are shown and recorded while the table goes out; Cancel stops it.
    void stationWorksDuringTheUpload()
    {
        Station station;
        QVERIFY(station.window->Load());
        const StationState &calls = station.station->state();
        // Records sent so far, or 0 while the window or its progress bar is absent or hidden.
        const auto progress = [&station] {
            frmCallPoints *window = station.callPoints();
            auto *bar = window ? window->findChild<QProgressBar *>("ProgressBar1") : nullptr;
            return bar && bar->isVisible() ? bar->value() : 0;
        };
        int recordWhenCalled = 0;
        int recordWhenShown = 0;
        bool writingWhenShown = false;
        QStringList recordedWhenShown;
        uploadWithZones({1, 6});
        // Sends one call on the receiver line once two records have gone out.
        once([&] { return progress() >= 2; },
             [&] {
                 recordWhenCalled = progress();
                 QVERIFY(station.receiver.write("NA0012\r"));
             });
        // Acts once the call is both queued for assistance and written to the database.
        once(
            [&] {
                return calls.count(clsQueueItems::AssistQueue) == 1 &&
                       !station.recordedCalls().isEmpty();
            },
            [&] {
                recordWhenShown = progress();
                // The writer must still be sending when the call shows, proving the station worked
                // during the upload.
                writingWhenShown = station.callPoints()->uploadPanel().commWriteRodar().isRunning();
                recordedWhenShown = station.recordedCalls();
                // Asking again while a table goes out changes nothing.
                station.upload();
                QVERIFY(station.callPoints()->isVisible());
                QVERIFY(station.dialogs.boxes.isEmpty());
                station.callPoints()->findChild<QPushButton *>("cmdCancelUpload")->click();
            });
        // Returns only when the upload has ended, so both callbacks above run inside it.
        station.upload();

        QVERIFY(recordWhenCalled >= 2);
        QVERIFY(writingWhenShown);
        // Within the receiver's usual once-a-second latency: three records take under a second.
        QVERIFY2(recordWhenShown <= recordWhenCalled + 3,
                 qPrintable(QStringLiteral("call shown at record %1, sent at record %2")
                                .arg(recordWhenShown)
                                .arg(recordWhenCalled)));
        QCOMPARE(station.sounds.played().size(), 1);
        QCOMPARE(recordedWhenShown, QStringList{"0012NA"});
        QCOMPARE(station.dialogs.titles(), QStringList{"Upload Cancelled"});
        const QString message = station.dialogs.texts().first();
        QVERIFY2(message.startsWith("Upload to Display was cancelled after "), qPrintable(message));
        // The seventh word of "Upload to Display was cancelled after N ..." is the count of
        // records sent.
        const int sent = message.section(' ', 6, 6).toInt();
        // Cancelling finishes the record under way, so the count is the bar's value when the call
        // showed or one less.
        QVERIFY(sent >= recordWhenShown - 1 && sent <= recordWhenShown);
        // Header of 32 bytes plus 16 bytes for each record sent.
        QTRY_COMPARE(station.display.bytes.size(), 32 + 16 * sent);
        QVERIFY(station.callPoints()->uploadPanel().commWriteRodar().isOpen());
        QVERIFY(!station.callPoints()->isVisible());
    }

    // The user stops the receiver for the upload, not for longer: it is closed, and the band
    // and the audit log say so, until the upload ends however it ends; then it takes calls
    // again.
    void sharedPortIsTheReceiversAgainWhenTheUploadEnds_data()
    {
        QTest::addColumn<bool>("sent");
        QTest::newRow("zones cancelled") << false;
        QTest::newRow("table sent") << true;
    }

    void sharedPortIsTheReceiversAgainWhenTheUploadEnds()
    {
        QFETCH(bool, sent);
        Station station;
        // Port 1 is the receiver's own, so the shared-port question comes up and is answered Yes.
        station.settings.store()->setValue("Settings/CommPortRodar", "1");
        station.settings.store()->setValue("Settings/WriteDisplaySleepMS", "0");
        QVERIFY(station.window->Load());
        const auto band = [&station] {
            return station.window->findChild<QLabel *>("lblNotice")->text();
        };
        // The audit lines name the receiver's device by file name only.
        const QString device = QFileInfo(station.receiver.slavePath()).fileName();
        station.dialogs.answers = {"Yes"};
        QString bandWhileClosed;
        QStringList auditWhileClosed;
        // Runs while the receiver is closed for the upload, capturing the band and audit log at
        // that moment, then either sends the table or cancels.
        whenZoneDialogShows([&](frmZoneSelection &dialog) {
            bandWhileClosed = band();
            auditWhileClosed = station.audit();
            if (sent)
                dialog.findChild<QPushButton *>("cmdUpload")->click();
            else
                dialog.reject();
        });
        station.upload();
        QCOMPARE(station.dialogs.titles(),
                 (QStringList{"Stop Corvalo for Quaymark upload?",
                              sent ? "Task Complete" : "Upload Cancelled"}));
        QVERIFY2(bandWhileClosed.contains(QStringLiteral("closed")) &&
                     bandWhileClosed.contains(QStringLiteral("zone display upload")),
                 qPrintable(bandWhileClosed));
        QCOMPARE(auditWhileClosed,
                 (QStringList{"Started Corvalo", "Receiver stopped for upload: " + device}));

        // Reopening and the status update follow the upload's end, so these are awaited.
        QTRY_COMPARE(station.station->state().health().receiver, EngineHealth::Receiver::Open);
        QTRY_COMPARE(station.window->statusText(), QStringLiteral("Status: Waiting"));
        QTRY_VERIFY2(band().contains(QStringLiteral("open again")), qPrintable(band()));
        QTRY_COMPARE(station.audit(),
                     (QStringList{"Started Corvalo", "Receiver stopped for upload: " + device,
                                  "Receiver reopened after upload: " + device}));
        // A call on the receiver line after the upload must be recorded, proving it takes calls
        // again.
        QVERIFY(station.receiver.write("NN0003\r"));
        QTRY_COMPARE(station.recordedCalls(), QStringList{"0003NN"});
    }
};

QTEST_MAIN(tst_DisplayUploadCommand)
#include "tst_displayuploadcommand.moc"

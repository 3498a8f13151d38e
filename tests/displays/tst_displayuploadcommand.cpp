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
        TestDatabase::createFile(Database::filePath(folder.path()));
        settings.store()->setValue("Serial/ReceiverParity", "none");
        settings.store()->setValue("Serial/COM1", receiver.slavePath());
        settings.store()->setValue("Serial/COM2", display.device());
        settings.store()->setValue("Settings/CommPortRodar", "2");
        station =
            std::make_unique<CallStation>(CallStation::Environment{clock, sounds, folder.path()});
        window = std::make_unique<frmMain>(frmMain::Environment{*station, dialogs, {}, 20ms});
    }

    // Chooses "Display Upload..."; returns when the upload has ended.
    void upload() { window->findChild<QAction *>("mnuDisplayUpload")->trigger(); }

    frmCallPoints *callPoints() const { return window->findChild<frmCallPoints *>(); }

    // The calls recorded so far, read through a connection of the test's own.
    QStringList recordedCalls()
    {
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
    void initTestCase() { qputenv("XDG_RUNTIME_DIR", QFile::encodeName(m_runtime.path())); }

    // Calls come in, are shown and recorded while the table goes out; Cancel stops it.
    void stationWorksDuringTheUpload()
    {
        Station station;
        QVERIFY(station.window->Load());
        const LiveCalls &calls = station.station->calls();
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
        once([&] { return progress() >= 2; },
             [&] {
                 recordWhenCalled = progress();
                 QVERIFY(station.receiver.write("NA0012\r"));
             });
        once(
            [&] {
                return calls.count(clsQueueItems::AssistQueue) == 1 &&
                       !station.recordedCalls().isEmpty();
            },
            [&] {
                recordWhenShown = progress();
                writingWhenShown = station.callPoints()->uploadPanel().commWriteRodar().isRunning();
                recordedWhenShown = station.recordedCalls();
                // Asking again while a table goes out changes nothing.
                station.upload();
                QVERIFY(station.callPoints()->isVisible());
                QVERIFY(station.dialogs.boxes.isEmpty());
                station.callPoints()->findChild<QPushButton *>("cmdCancelUpload")->click();
            });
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
        const int sent = message.section(' ', 6, 6).toInt();
        QVERIFY(sent >= recordWhenShown - 1 && sent <= recordWhenShown);
        QTRY_COMPARE(station.display.bytes.size(), 32 + 16 * sent);
        QVERIFY(station.callPoints()->uploadPanel().commWriteRodar().isOpen());
        QVERIFY(!station.callPoints()->isVisible());
    }

    void sharedPortAnsweredYesLeavesTheReceiverClosed()
    {
        Station station;
        station.settings.store()->setValue("Settings/CommPortRodar", "1");
        QVERIFY(station.window->Load());
        station.dialogs.answers = {"Yes"};
        whenZoneDialogShows([](frmZoneSelection &dialog) { dialog.reject(); });
        station.upload();
        QCOMPARE(station.dialogs.titles(),
                 (QStringList{"Stop Corvalo for Quaymark upload?", "Upload Cancelled"}));
        QCOMPARE(station.dialogs.texts().last(),
                 QStringLiteral("Upload to Display was cancelled. Nothing was sent."));
        QTRY_VERIFY(station.station->calls().health().receiver != EngineHealth::Receiver::Open);
        QTRY_COMPARE(station.window->statusText(), QStringLiteral("Status: Port Closed"));
        QVERIFY(station.receiver.write("NN0003\r"));
        QTest::qWait(50);
        QCOMPARE(station.station->calls().count(clsQueueItems::NormalQueue), 0);
    }
};

QTEST_MAIN(tst_DisplayUploadCommand)
#include "tst_displayuploadcommand.moc"

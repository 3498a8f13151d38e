/*
 * Builds a full main window over a new database file in a temporary folder, with COM1 pointed at a
 * pseudo-terminal's slave end, then triggers each Reports menu action in turn. After every trigger
 * there must be exactly one report window among the main window's children, the same object each
 * time, shown, not modal and named for the entry just chosen. At the end the main window must
 * still be enabled and no scripted dialog box may have been raised.
 */
#include "manualclock.h"
#include "pseudoterminal.h"
#include "recordingsoundplayer.h"
#include "reports/ui/frmrunreport.h"
#include "scripteddialogs.h"
#include "shell/ui/frmmain.h"
#include "station/callstation.h"
#include "store/database.h"
#include "testdatabase.h"
#include "testsettings.h"

#include <QAction>
#include <QTemporaryDir>
#include <QTest>

using namespace std::chrono_literals;

// The six Reports entries of the main window open one report window, without a modal wait.
class tst_ReportsMenu : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void entriesOpenAndRelabelOneWindow();
};

void tst_ReportsMenu::entriesOpenAndRelabelOneWindow()
{
    QTemporaryDir folder;
    TestDatabase::createFile(Database::filePath(folder.path()));
    TestSettings settings;
    PseudoTerminal receiver;
    settings.store()->setValue("Serial/ReceiverParity", "none");
    settings.store()->setValue("Serial/COM1", receiver.slavePath());
    ManualClock clock;
    RecordingSoundPlayer sounds;
    ScriptedDialogs dialogs;
    CallStation station({clock, sounds, folder.path()});
    frmMain window(frmMain::Environment{station, dialogs, 20ms});
    QVERIFY(window.Load());
    window.show();

    const std::pair<const char *, const char *> entries[] = {
        {"mnuReportCallPointStatistics", "Call Point Statistics"},
        {"mnuReportCallPointActivity", "Call Point Activity"},
        {"mnuReportCallPointsActivity", "All Call Points Activity"},
        {"mnuReportCallPointList", "Call Point List"},
        {"mnuReportApplicationActivity", "Application Activity"},
        {"mnuReportResponseTimes", "Response Times"}};
    // A QPointer reads as null rather than dangling if the report window is deleted. It is set on
    // the first trigger, and every later trigger must find that same object.
    QPointer<frmRunReport> first;
    for (const auto &[entry, name] : entries) {
        auto *action = window.findChild<QAction *>(QLatin1String(entry));
        QVERIFY(action);
        action->trigger();
        // findChildren searches the whole tree below the main window, so a second report window
        // anywhere under it fails the count.
        const auto reports = window.findChildren<frmRunReport *>();
        QCOMPARE(reports.size(), 1);
        if (!first)
            first = reports.first();
        QCOMPARE(reports.first(), first.data());
        QVERIFY(first->isVisible());
        QVERIFY(!first->isModal());
        QCOMPARE(first->ReportName(), QLatin1String(name));
    }
    QVERIFY(window.isEnabled());
    // Message boxes raised through the scripted dialogs are recorded here, so an empty list shows
    // that no entry fell back to a dialog.
    QVERIFY(dialogs.boxes.isEmpty());
}

QTEST_MAIN(tst_ReportsMenu)
#include "tst_reportsmenu.moc"

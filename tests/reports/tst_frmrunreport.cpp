/*
 * Drives the report window and its previews in-process, using a ManualClock fixed at 15:00 on the
 * 11th, a ReportFixture database, and ScriptedDialogs that record message boxes and answer file
 * dialogs. Station bundles these the way the main window would, and opens windows through
 * ReportWindows. ReportWindows returns the same frmRunReport while it is open and one preview per
 * report layout. Tests set controls, emit activated where a combo box choice must take effect, and
 * read back parameters(). runAndWait clicks Run and waits on runFinished. Exports are checked by
 * polling for the files they write.
 */
#include "manualclock.h"
#include "reportfixture.h"
#include "reports/ui/frmrunreport.h"
#include "reports/ui/reportpreview.h"
#include "reports/ui/reportpreviews.h"
#include "reports/ui/reportwindows.h"
#include "scripteddialogs.h"
#include "station/settingsstore.h"
#include "store/storedtime.h"
#include "testsettings.h"

#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeEdit>

// Lets ReportKind be used as a QTest data column.
Q_DECLARE_METATYPE(ReportKind)

namespace {

// The station's main window, as far as the report window needs one.
struct Station
{
    // Call points 0001 and 0003 share the name Room 1, and 0002 has no name. Today has a 100 s NN
    // call on 0001 and a 10 s NA call on 0003.
    explicit Station(const QDateTime &now = StoredTime::fromText("2026-12-11 15:00:00"))
        : clock(now)
    {
        fixture.addCallPoints({"0001|Room 1", "0002|", "0003|Room 1"});
        fixture.addCalls({"0001|Room 1|NN|2026-12-11 10:00:00|2026-12-11 10:01:40",
                          "0003|Room 1|NA|2026-12-11 11:00:00|2026-12-11 11:00:10"});
    }

    // Returns the window that ReportWindows keeps. Opening again while it is open gives back the
    // same window, set to the new kind.
    frmRunReport *open(ReportKind kind)
    {
        return &reports.open(kind, fixture.db.connection(), clock, store);
    }

    // Null when no run has yet made a preview for that layout.
    ReportPreview *preview(const char *layout)
    {
        return reports.previews().preview(QLatin1String(layout));
    }

    TestSettings settings;
    SettingsStore store;
    ReportFixture fixture;
    // The fixed time from which every quick pick and default period is worked out.
    ManualClock clock;
    // Records message boxes with their titles, and answers file dialogs in turn from its answers
    // list.
    ScriptedDialogs dialogs;
    QWidget mainWindow;
    // Members are built in declaration order, so dialogs and mainWindow exist before reports is
    // built from them, and reports is destroyed first.
    ReportWindows reports{dialogs, &mainWindow};
};

// Looks up a child by object name and stops the run with qFatal, naming the control, when there is
// none.
template <typename T> T *control(QWidget *window, const char *name)
{
    auto *found = window->findChild<T *>(QLatin1String(name));
    if (!found)
        qFatal("no control %s", name);
    return found;
}

bool runAndWait(frmRunReport *window)
{
    // The spy is created before the click so that a signal sent during the click is still caught.
    QSignalSpy finished(window, &frmRunReport::runFinished);
    control<QPushButton>(window, "cmdRun")->click();
    // True only if runFinished arrives within 20 s and its first argument, the run's outcome, is
    // true.
    return finished.wait(20000) && finished.first().first().toBool();
}

// Calls every two minutes today (the first quick pick)
QStringList callsOfToday(const char *from, int count)
{
    // Makes count calls on 0001 starting at from, two minutes apart and 45 s each; 200 calls from
    // midnight start between 00:00 and 06:38.
    QStringList calls;
    for (int i = 0; i < count; ++i) {
        const QDateTime start = StoredTime::fromText(QLatin1String(from)).addSecs(120 * i);
        calls.append(QStringLiteral("0001|Room 1|NN|%1|%2")
                         .arg(StoredTime::toText(start), StoredTime::toText(start.addSecs(45))));
    }
    return calls;
}

} // namespace

// Every slot builds a Station of its own, so no test sees another's database, clock or windows.
class tst_frmRunReport : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void showsTheControlsOfEachReport_data();
    void showsTheControlsOfEachReport();
    void appliesTheFirstQuickPickWhenLoaded();
    void defaultsWithoutQuickPicksOnTheFirstOfTheMonth();
    void duplicateQuickPickAppliesTheFirstRow();
    void listsCallPointsWithTheirNumbers();
    void anotherEntryOnlyRelabels();
    void closesOnEscapeAtRunAndOnClose();
    void runShowsAMaximisedPreviewReusedByTheSameLayout();
    void aFailedRunIsReportedAndTheWindowStaysUsable();
    void previewExportsPdfAndCsv();
    void previewKeepsItsPagesWhileCallsArrive();
    void runsResponseTimesWithTheStoredSettings();
};

void tst_frmRunReport::showsTheControlsOfEachReport_data()
{
    QTest::addColumn<ReportKind>("kind");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QList<bool>>("shown"); // dates, times, call points, quick picks, call codes

    // Only the call point activity report shows the call point list; the list report shows none of
    // the five groups, and the audit shows no call codes.
    QTest::newRow("statistics") << ReportKind::CallPointStatistics << "Call Point Statistics"
                                << QList<bool>{true, true, false, true, true};
    QTest::newRow("one call point") << ReportKind::CallPointActivity << "Call Point Activity"
                                    << QList<bool>{true, true, true, true, true};
    QTest::newRow("all call points")
        << ReportKind::AllCallPointsActivity << "All Call Points Activity"
        << QList<bool>{true, true, false, true, true};
    QTest::newRow("list") << ReportKind::CallPointList << "Call Point List"
                          << QList<bool>{false, false, false, false, false};
    QTest::newRow("audit") << ReportKind::AppActivity << "Application Activity"
                           << QList<bool>{true, true, false, true, false};
    QTest::newRow("response times") << ReportKind::ResponseTimes << "Response Times"
                                    << QList<bool>{true, true, false, true, true};
}

void tst_frmRunReport::showsTheControlsOfEachReport()
{
    QFETCH(ReportKind, kind);
    QFETCH(QString, name);
    QFETCH(QList<bool>, shown);

    Station station;
    frmRunReport *window = station.open(kind);
    QVERIFY(window->isVisible());
    QCOMPARE(window->windowTitle(), QStringLiteral("Run Report"));
    QCOMPARE(window->ReportName(), name);
    QCOMPARE(control<QLabel>(window, "lblReportName")->text(), name);
    // The group indexes match the entries of shown: 0 is the dates and 4 is the call codes.
    const QList<QStringList> groups = {{"dtDateFrom", "dtDateTo", "lblDateFrom", "lblDateTo"},
                                       {"dtTimeFrom", "dtTimeTo"},
                                       {"cboCallPoints", "lblCallPoints"},
                                       {"cboDateTimeQuickPick", "lblDateTimeQuickPick"},
                                       {"cboDisplayCallCodes", "lblDisplayCallCodes"}};
    for (int group = 0; group < groups.size(); ++group) {
        for (const QString &name : groups[group]) {
            auto *widget = window->findChild<QWidget *>(name);
            QVERIFY(widget);
            QVERIFY2(widget->isVisible() == shown[group], qPrintable(name));
        }
    }
    QVERIFY(control<QPushButton>(window, "cmdRun")->isVisible());
    QVERIFY(control<QPushButton>(window, "cmdClose")->isVisible());
}

void tst_frmRunReport::appliesTheFirstQuickPickWhenLoaded()
{
    Station station;
    frmRunReport *window = station.open(ReportKind::CallPointStatistics);
    // Today comes from the manual clock: the 11th, from midnight to 23:59:59.
    QCOMPARE(control<QComboBox>(window, "cboDateTimeQuickPick")->currentText(),
             QStringLiteral("Today"));
    const ReportPeriod period = window->parameters().period;
    QCOMPARE(StoredTime::toText(period.from), QStringLiteral("2026-12-11 00:00:00"));
    QCOMPARE(StoredTime::toText(period.to), QStringLiteral("2026-12-11 23:59:59"));
    QCOMPARE(control<QDateEdit>(window, "dtDateFrom")->text(), QStringLiteral("11/Dec/2026"));
    QCOMPARE(control<QTimeEdit>(window, "dtTimeTo")->text(), QStringLiteral("23:59:59"));

    auto *picks = control<QComboBox>(window, "cboDateTimeQuickPick");
    // setCurrentIndex does not emit activated, and the pick takes effect on activated, so the test
    // emits it. Last 7 Days then starts six days back, on the 5th.
    picks->setCurrentIndex(picks->findText(QStringLiteral("Last 7 Days")));
    Q_EMIT picks->activated(picks->currentIndex());
    QCOMPARE(StoredTime::toText(window->parameters().period.from),
             QStringLiteral("2026-12-05 00:00:00"));
}

void tst_frmRunReport::defaultsWithoutQuickPicksOnTheFirstOfTheMonth()
{
    // The 1st at 09:15 with every quick pick disabled: the list is empty and the period falls back
    // to that whole day.
    Station station(StoredTime::fromText("2026-12-01 09:15:00"));
    QSqlQuery(station.fixture.db.connection()).exec("UPDATE QuickPicks SET QuickPickEnabled = 0");
    frmRunReport *window = station.open(ReportKind::AppActivity);
    QCOMPARE(control<QComboBox>(window, "cboDateTimeQuickPick")->count(), 0);
    const ReportPeriod period = window->parameters().period;
    QCOMPARE(StoredTime::toText(period.from), QStringLiteral("2026-12-01 00:00:00"));
    QCOMPARE(StoredTime::toText(period.to), QStringLiteral("2026-12-01 23:59:59"));
}

void tst_frmRunReport::duplicateQuickPickAppliesTheFirstRow()
{
    Station station;
    // Rows 3 and 4 are both named Week.
    QSqlQuery(station.fixture.db.connection())
        .exec("UPDATE QuickPicks SET QuickPickDescription = 'Week' WHERE QuickPickID IN (3, 4)");
    frmRunReport *window = station.open(ReportKind::CallPointStatistics);
    auto *picks = control<QComboBox>(window, "cboDateTimeQuickPick");
    // findText gives the first Week item, so adding one selects the second.
    picks->setCurrentIndex(picks->findText(QStringLiteral("Week"), Qt::MatchExactly) + 1);
    QCOMPARE(picks->currentText(), QStringLiteral("Week"));
    Q_EMIT picks->activated(picks->currentIndex());
    QCOMPARE(StoredTime::toText(window->parameters().period.from),
             QStringLiteral("2026-12-05 00:00:00")); // six days back, not twenty-nine
}

void tst_frmRunReport::listsCallPointsWithTheirNumbers()
{
    Station station;
    frmRunReport *window = station.open(ReportKind::CallPointActivity);
    auto *points = control<QComboBox>(window, "cboCallPoints");
    // Three entries, including the unnamed one shown by its number.
    QCOMPARE(points->count(), 3);
    QCOMPARE(points->itemText(1), QStringLiteral("0002")); // no name: its number
    QCOMPARE(window->parameters().callPointNumber, QStringLiteral("0001"));
    points->setCurrentIndex(2); // the second "Room 1"
    // The number follows the item's index, not its text, since index 0 shows the same text.
    QCOMPARE(window->parameters().callPointNumber, QStringLiteral("0003"));
}

void tst_frmRunReport::anotherEntryOnlyRelabels()
{
    Station station;
    frmRunReport *window = station.open(ReportKind::CallPointActivity);
    // Choices are made under one kind before the window is opened for another.
    control<QComboBox>(window, "cboDisplayCallCodes")->setCurrentIndex(2);
    control<QComboBox>(window, "cboCallPoints")->setCurrentIndex(1);
    control<QDateEdit>(window, "dtDateFrom")->setDate(QDate(2026, 6, 3));

    // The same window comes back relabelled for the audit, and the call code choice, the call
    // point choice and the from date stay as they were set even though those controls are hidden.
    QCOMPARE(station.open(ReportKind::AppActivity), window);
    QCOMPARE(window->ReportName(), QStringLiteral("Application Activity"));
    QCOMPARE(window->ReportKey(), QStringLiteral("AppActivity"));
    QVERIFY(!window->DisplayCallPoints());
    QVERIFY(!window->DisplayCallCodes());
    QCOMPARE(control<QComboBox>(window, "cboDisplayCallCodes")->currentIndex(), 2);
    QCOMPARE(control<QComboBox>(window, "cboCallPoints")->currentIndex(), 1);
    QCOMPARE(window->parameters().period.from.date(), QDate(2026, 6, 3));
}

void tst_frmRunReport::closesOnEscapeAtRunAndOnClose()
{
    Station station;
    // QPointer turns null once the window is destroyed, which is how the closing is seen.
    QPointer<frmRunReport> window = station.open(ReportKind::CallPointStatistics);
    QTest::keyClick(control<QComboBox>(window, "cboDisplayCallCodes"), Qt::Key_Escape);
    QVERIFY(window->isVisible()); // Escape elsewhere does nothing
    // Escape on the Run button closes the window; QTRY_VERIFY waits for its deletion.
    QTest::keyClick(control<QPushButton>(window, "cmdRun"), Qt::Key_Escape);
    QTRY_VERIFY(!window);

    // A second window, closed this time with its Close button.
    window = station.open(ReportKind::CallPointStatistics);
    control<QPushButton>(window, "cmdClose")->click();
    QTRY_VERIFY(!window);
}

void tst_frmRunReport::runShowsAMaximisedPreviewReusedByTheSameLayout()
{
    Station station;
    frmRunReport *window = station.open(ReportKind::CallPointStatistics);
    // The first run makes a non-modal, maximised preview for the rptCallStatistics layout, and a
    // second run reuses it.
    QVERIFY(runAndWait(window));
    ReportPreview *statistics = station.preview("rptCallStatistics");
    QVERIFY(statistics);
    QVERIFY(statistics->isVisible());
    QVERIFY(!statistics->isModal());
    QVERIFY(statistics->windowState() & Qt::WindowMaximized);
    QCOMPARE(statistics->windowTitle(), QStringLiteral("Report - Call Statistics"));
    QVERIFY(runAndWait(window));
    QCOMPARE(station.preview("rptCallStatistics"), statistics);

    // open hands back the same window with a new kind, so window still points to it; both activity
    // reports share the rptCallActivity preview.
    station.open(ReportKind::CallPointActivity);
    QVERIFY(runAndWait(window));
    ReportPreview *activity = station.preview("rptCallActivity");
    QVERIFY(activity && activity != statistics);
    QCOMPARE(activity->windowTitle(), QStringLiteral("Report - Call Activity"));
    station.open(ReportKind::AllCallPointsActivity);
    QVERIFY(runAndWait(window));
    QCOMPARE(station.preview("rptCallActivity"), activity);

    // Closing the report window leaves the previews open, and successful runs show no message box.
    window->close();
    QVERIFY(activity->isVisible()); // previews outlive the report window
    QVERIFY(station.dialogs.boxes.isEmpty());
}

void tst_frmRunReport::aFailedRunIsReportedAndTheWindowStaysUsable()
{
    Station station;
    // Without CallTransactions the run fails. runFinished carries false, one box names the report
    // and the table, Run is enabled again and no preview is made.
    QSqlQuery(station.fixture.db.connection()).exec("DROP TABLE CallTransactions");
    frmRunReport *window = station.open(ReportKind::AllCallPointsActivity);
    QVERIFY(!runAndWait(window));
    QCOMPARE(station.dialogs.boxes.size(), 1);
    QVERIFY(station.dialogs.texts().first().startsWith(
        QStringLiteral("The report \"All Call Points Activity\" could not be produced: ")));
    QVERIFY(station.dialogs.texts().first().contains(QStringLiteral("CallTransactions")));
    QVERIFY(control<QPushButton>(window, "cmdRun")->isEnabled());
    QVERIFY(!station.preview("rptCallActivity"));
}

void tst_frmRunReport::previewExportsPdfAndCsv()
{
    Station station;
    frmRunReport *window = station.open(ReportKind::CallPointStatistics);
    QVERIFY(runAndWait(window));
    ReportPreview *preview = station.preview("rptCallStatistics");
    QTemporaryDir folder;
    const QString pdf = folder.filePath(QStringLiteral("statistics.pdf"));
    const QString csv = folder.filePath(QStringLiteral("statistics.csv"));
    // File names for the two save dialogs, in the order the dialogs are asked.
    station.dialogs.answers = {pdf, csv};
    control<QAction>(preview, "actionExportPdf")->trigger();
    control<QAction>(preview, "actionExportCsv")->trigger();

    QCOMPARE(station.dialogs.titles(), (QStringList{"Export PDF", "Export CSV"}));
    // Written on threads of their own.
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(pdf) && QFile::exists(csv), 60000);
    QVERIFY(pdfText(pdf).contains(QStringLiteral("The generated report is showing All Calls")));
    QFile rows(csv);
    QVERIFY(rows.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromLatin1(rows.readAll()).split(QStringLiteral("\r\n"));
    // Both rows are Room 1, with the 10 s NA call before the 100 s NN call.
    QCOMPARE(lines.value(1), QStringLiteral("Room 1,NA,1,0:10,10,0:10,10"));
    QCOMPARE(lines.value(2), QStringLiteral("Room 1,NN,1,1:40,100,1:40,100"));
}

// A preview is a snapshot of the calls when it ran: calls recorded since change neither its
// pages nor what it exports.
void tst_frmRunReport::previewKeepsItsPagesWhileCallsArrive()
{
    Station station;
    // 200 more calls today, enough for the preview to have more than three pages.
    station.fixture.addCalls(callsOfToday("2026-12-11 00:00:00", 200));
    frmRunReport *window = station.open(ReportKind::AllCallPointsActivity);
    QVERIFY(runAndWait(window));
    ReportPreview *preview = station.preview("rptCallActivity");
    // The page count is read only once counted() holds.
    QTRY_VERIFY_WITH_TIMEOUT(preview->counted(), 20000);
    const int pages = preview->pageCount();
    QVERIFY(pages > 3);
    auto *view = preview->findChild<ReportPageView *>();
    view->showPage(pages - 1); // the totals
    const QImage last = view->viewport()->grab().toImage();

    // Sixty more calls at noon, inside Today, after the run. The last page is shown again and must
    // match the earlier image pixel for pixel.
    station.fixture.addCalls(callsOfToday("2026-12-11 12:00:00", 60));
    view->showPage(0);
    view->showPage(pages - 1);
    QCOMPARE(view->viewport()->grab().toImage(), last);
    QCOMPARE(preview->pageCount(), pages);
    QTemporaryDir folder;
    const QString csv = folder.filePath(QStringLiteral("activity.csv"));
    station.dialogs.answers = {csv};
    control<QAction>(preview, "actionExportCsv")->trigger();
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(csv), 60000);
    QFile rows(csv);
    QVERIFY(rows.open(QIODevice::ReadOnly));
    // The headings, the two calls of the station and the 200 of the run, and the last CR LF.
    QCOMPARE(rows.readAll().split('\n').size(), 1 + 202 + 1);
}

// Today (the first quick pick) has calls of 100 and 10 s, the day before one of 300 s; the
// target is stored as 100 s, the shifts are stored unusable.
void tst_frmRunReport::runsResponseTimesWithTheStoredSettings()
{
    Station station;
    // 0002 has no name, so its call appears under its number; the 300 s call falls on the day
    // before Today.
    station.fixture.addCalls({"0002||NN|2026-12-10 10:00:00|2026-12-10 10:05:00"});
    // A target of 100 s is stored, and shifts as mornings, which cannot be used.
    station.settings.store()->setValue("Reports/ResponseTarget", "100");
    station.settings.store()->setValue("Reports/Shifts", "mornings");
    frmRunReport *window = station.open(ReportKind::ResponseTimes);
    QVERIFY(runAndWait(window));
    ReportPreview *preview = station.preview("rptResponseTimes");
    QVERIFY(preview && preview->isVisible());
    QVERIFY(preview->windowState() & Qt::WindowMaximized);
    QCOMPARE(preview->windowTitle(), QStringLiteral("Report - Response Times"));
    // One Settings box names the shifts setting, and the stored target causes no message.
    QCOMPARE(station.dialogs.boxes.size(), 1);
    QCOMPARE(station.dialogs.boxes.first().title, QStringLiteral("Settings"));
    QVERIFY2(station.dialogs.texts().first().contains(
                 QStringLiteral("The stored setting Reports/Shifts = 'mornings' cannot be used")),
             qPrintable(station.dialogs.texts().first()));
    // A second run raises no second box.
    QVERIFY(runAndWait(window));
    QCOMPARE(station.dialogs.boxes.size(), 1); // said once

    QTemporaryDir folder;
    const QString pdf = folder.filePath(QStringLiteral("response.pdf"));
    station.dialogs.answers = {pdf};
    control<QAction>(preview, "actionExportPdf")->trigger();
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(pdf), 60000);
    // Today has 10 and 100 s: a median of 0:10 (of two, the lower) and a mean of 55 s. The day
    // before has one 300 s call. Against the 100 s target both of today's calls are within, the
    // 100 s call included, while the 300 s call is not. The shifts are given as Day 07:00-19:00
    // and Night 19:00-07:00, and the 0001 row has one 100 s call with none over the target.
    const QString text = pdfText(pdf);
    for (const char *line :
         {"Reporting Dates: 11/Dec/2026 00:00:00 to", "Calls answered\\s+2\\s+1\\s+\\+1",
          "Median response\\s+0:10\\s+5:00\\s+-4:50", "Mean response\\s+0:55\\s+5:00\\s+-4:05",
          "Answered within the target \\(1:40\\)\\s+100\\.0% \\(2\\)\\s+0\\.0% "
          "\\(0\\)\\s+\\+100\\.0 points",
          "The longest call\\s+Room 1, 11/Dec/2026 10:00:00\\s+0002, "
          "10/Dec/2026 10:00:00",
          "Shifts: Day 07:00-19:00; Night 19:00-07:00\\.",
          "0001\\s+Room 1\\s+1\\s+1:40\\s+0\\s+1:40\\s+1:40"})
        QVERIFY2(text.contains(QRegularExpression(QLatin1String(line))),
                 qPrintable(QLatin1String(line) + QLatin1Char('\n') + text));
}

// QTEST_MAIN with QtWidgets included creates a QApplication, which the windows need.
QTEST_MAIN(tst_frmRunReport)
#include "tst_frmrunreport.moc"

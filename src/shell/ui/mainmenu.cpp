/*
 * Builds the main window's menu bar: File, Setup and Reports drop-down menus, plus two entries
 * placed straight on the bar. Every entry goes through one helper that gives it an object name, a
 * caption and an optional shortcut. The constructor fills the MainMenu pointers as it goes, in the
 * order the entries appear, so the window can bind their actions once construction returns.
 */
#include "mainmenu.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

namespace {

// The action is parented to `menu`, which owns it and deletes it along with itself. The object
// name lets the window or tests find the entry by name, and the default empty key sequence leaves
// the entry with no shortcut.
QAction *entry(QWidget *menu, const char *name, const QString &caption,
               const QKeySequence &shortcut = {})
{
    auto *action = new QAction(caption, menu);
    action->setObjectName(QLatin1String(name));
    action->setShortcut(shortcut);
    menu->addAction(action);
    return action;
}

} // namespace

MainMenu::MainMenu(QMenuBar *bar)
{
    // addMenu returns a new menu owned by the bar, so nothing here needs to be freed.
    QMenu *file = bar->addMenu(QObject::tr("&File"));
    file->setObjectName(QStringLiteral("mnuFile"));
    mnuFileWhatsNew = entry(file, "mnuFileWhatsNew", QObject::tr("What's &New..."));
    file->addSeparator();
    mnuFileRestore = entry(file, "mnuFileRestore", QObject::tr("&Restore..."));
    mnuFileBackup = entry(file, "mnuFileBackup", QObject::tr("&Backup"));
    file->addSeparator();
    mnuFileExit =
        entry(file, "mnuFileExit", QObject::tr("E&xit"), QKeySequence(Qt::CTRL | Qt::Key_X));

    QMenu *setup = bar->addMenu(QObject::tr("&Setup"));
    setup->setObjectName(QStringLiteral("mnuSetup"));
    mnuSetupCallPoints = entry(setup, "mnuSetupCallPoints", QObject::tr("S&etup Call Points..."),
                               QKeySequence(Qt::CTRL | Qt::Key_E));
    mnuSetupSettings = entry(setup, "mnuSetupSettings", QObject::tr("&Settings..."));

    // This entry is added to the bar itself, not to a menu, so clicking its caption triggers the
    // action directly, with no drop-down.
    mnuDisplayUpload = entry(bar, "mnuDisplayUpload", QObject::tr("Display Upload..."));

    QMenu *reports = bar->addMenu(QObject::tr("&Reports"));
    reports->setObjectName(QStringLiteral("mnuReports"));
    mnuReportCallPointStatistics =
        entry(reports, "mnuReportCallPointStatistics", QObject::tr("Call Point &Statistics..."));
    mnuReportCallPointActivity =
        entry(reports, "mnuReportCallPointActivity", QObject::tr("&Call Point Activity..."));
    mnuReportCallPointsActivity =
        entry(reports, "mnuReportCallPointsActivity", QObject::tr("All Call &Points Activity..."));
    mnuReportCallPointList =
        entry(reports, "mnuReportCallPointList", QObject::tr("All Call Points &Listing..."));
    reports->addSeparator();
    mnuReportApplicationActivity = entry(reports, "mnuReportApplicationActivity",
                                         QObject::tr("Appl&ication Activity (System Audit)"));
    mnuReportResponseTimes =
        entry(reports, "mnuReportResponseTimes", QObject::tr("&Response Times..."));

    // This is a second bar-level entry, like the upload entry, and it sits last on the bar.
    mnuAbout = entry(bar, "mnuAbout", QObject::tr("A&bout"));
}

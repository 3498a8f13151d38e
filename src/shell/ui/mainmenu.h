/*
 * Holds the menu-bar entries as plain action pointers, which stay null until the constructor
 * builds the menus on the given bar; the actions belong to the bar and its menus, not to this
 * struct.
 */
#pragma once

class QAction;
class QMenuBar;

// The entries of the main window's menu bar; the window binds their actions.
struct MainMenu
{
    explicit MainMenu(QMenuBar *bar);

    QAction *mnuFileWhatsNew = nullptr;
    QAction *mnuFileRestore = nullptr;
    QAction *mnuFileBackup = nullptr;
    QAction *mnuFileExit = nullptr;
    QAction *mnuSetupCallPoints = nullptr;
    QAction *mnuSetupSettings = nullptr;
    QAction *mnuDisplayUpload = nullptr;
    QAction *mnuReportCallPointStatistics = nullptr;
    QAction *mnuReportCallPointActivity = nullptr;
    QAction *mnuReportCallPointsActivity = nullptr;
    QAction *mnuReportCallPointList = nullptr;
    QAction *mnuReportApplicationActivity = nullptr;
    QAction *mnuReportResponseTimes = nullptr;
    QAction *mnuAbout = nullptr;
};

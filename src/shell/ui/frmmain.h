#pragma once

#include "base/exitcode.h"
#include "frmsplashscreen.h"
#include "intake/receiverport.h"
#include "reports/ui/reportwindows.h"
#include "station/callstation.h"

#include <QMainWindow>
#include <QPointer>
#include <QTimer>

#include <array>
#include <chrono>
#include <memory>

class Dialogs;
class MainLayout;
class QueueListModel;
class StatusLine;
class frmCallPoints;
struct MainMenu;
enum class ReportKind;

// The monitoring window: a view and a controller of the station it is given. It brings the
// station up with the splash and the boxes of start-up, shows the live calls, the day's counts
// and the station's notices, runs the menus, and closes the station down.
class frmMain : public QMainWindow
{
    Q_OBJECT

public:
    // What the window takes from outside.
    struct Environment
    {
        CallStation &station;
        Dialogs &dialogs;
        std::chrono::milliseconds splashTime = frmSplashscreen::DisposeDelay;
        bool demo = false; // said in the title and the status line throughout
    };

    explicit frmMain(const Environment &environment, QWidget *parent = nullptr);
    ~frmMain() override;

    // The start-up sequence; false when the process is to end, with exitCode().
    bool Load();
    ExitCode exitCode() const { return m_exitCode; }
    // A logout or a service stop: before the station runs, start-up ends; once it runs (also
    // while a start-up box stands) the window closes with its closing steps.
    void requestTermination();

    // (Re)opens the receiver port; a failure is shown in a box.
    bool TestAndOpenPort();
    void ResizeListviews();
    // Takes the operating settings from the store again: timers, sounds, receiver port.
    void applySettings();
    // Copies the database to today's backup file.
    void runBackup();

    CallStation &station() { return m_station; }
    const RuntimeSettings &runtimeSettings() const { return m_station.settings(); }
    QString statusText() const;

Q_SIGNALS:
    // File, Exit: the process ends at once, without the closing steps.
    void exitRequested();

protected:
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void connectStation();
    void connectMenu();
    bool say(const QList<CallStation::Problem> &problems);
    // Start-up cannot go on: said on standard error too, and the process ends with a failure.
    void refuseStart(const QString &title, const QString &text);
    void applyViewTimers();
    void restoreGeometry(const WindowGeometry &stored);
    WindowGeometry currentGeometry() const;
    void showOpeningWindow();
    QString title() const;

    void onQueueChanged();
    void onCallIn(const QString &text);
    void toConsole(const QString &text);
    // Shows the assist list while it holds calls and hides it when it holds none; the rows
    // themselves follow the queue through the lists' models.
    void RefreshQueueLists();
    void UpdateCallLengths();
    // In front of other windows and flashed, without taking the keyboard from anyone.
    void bringForward();
    bool handleKeyRelease(QKeyEvent *event);
    void showAbout();
    void showWhatsNew();
    void showCallPoints();
    frmCallPoints &callPointsWindow();
    void runDisplayUpload();
    void showSettings();
    // Opens the report window for a Reports menu entry, or relabels it when it is open.
    void showReport(ReportKind kind);
    void showPortError(const ReceiverPort::Error &error);
    void sayUnusableSettings(const QList<UnusableSetting> &values);
    void showNotice(const StationNotice &notice);
    const Clock &clock() const { return m_station.clock(); }

    static inline const QString CloseAction = QStringLiteral("Close Corvalo");

    Environment m_env;
    CallStation &m_station;
    ExitCode m_exitCode = ExitCode::Stopped;
    WindowGeometry m_geometry;
    bool m_loaded = false;
    bool m_terminationRequested = false;
    bool m_closing = false;

    QTimer timCallLengths{this};
    std::unique_ptr<MainLayout> m_ui;
    // The lists' models, by queue; a list lets go of its model when the model goes first.
    PerQueue<std::unique_ptr<QueueListModel>> m_queueModels;
    std::unique_ptr<MainMenu> m_menu;
    StatusLine *m_status = nullptr;
    QPointer<frmCallPoints> m_callPointsWindow;
    ReportWindows m_reports{m_env.dialogs, this};
};

#pragma once

#include "frmsplashscreen.h"
#include "intake/receiverport.h"
#include "runtimesettings.h"
#include "settingsstore.h"
#include "singleinstance.h"
#include "unusablesettingsreport.h"

#include <QMainWindow>
#include <QPointer>
#include <QSqlDatabase>
#include <QTimer>

#include <array>
#include <chrono>
#include <memory>

class Clock;
class DebugConsole;
class LateCallsNotice;
class Dialogs;
class MonitorStatusBar;
class NewsTicker;
class NoticeBanner;
class OutageNotices;
class QLabel;
class QLineEdit;
class QueueListModel;
class QueueListView;
class SoundPlayer;
class StatusLine;
class WaitingAlarms;
class clsQueueItems;
class frmCallPoints;
struct MainMenu;
enum class ReportKind;

// The monitoring window: brings the station up, shows the live calls and the day's counts,
// and closes the station down. The work itself is done by the parts it composes.
class frmMain : public QMainWindow
{
    Q_OBJECT

public:
    // What the window takes from outside.
    struct Environment
    {
        const Clock &clock;
        SoundPlayer &sounds;
        Dialogs &dialogs;
        QString programFolder; // holds Corvalo.mdb
        QStringList arguments; // the command line, without the program itself
        std::chrono::milliseconds splashTime = frmSplashscreen::DisposeDelay;
        bool demo = false; // said in the title and the status line throughout
    };

    explicit frmMain(const Environment &environment, QWidget *parent = nullptr);
    ~frmMain() override;

    // The start-up sequence; false when the process is to end.
    bool Load();
    // A logout or a service stop: during start-up the start-up ends without running the
    // station; after it the window closes with its closing steps.
    void requestTermination();

    // (Re)opens the receiver port; a failure is shown in a box.
    bool TestAndOpenPort();
    void ResizeListviews();
    // Recounts today's finished calls for the ticker.
    void CalcCalls();
    // Takes the operating settings from the store again: timers, sounds, receiver port.
    void applySettings();
    // Copies the database to today's backup file.
    void runBackup();

    const RuntimeSettings &runtimeSettings() const { return m_runtimeSettings; }
    clsQueueItems *queue() const { return mQueue.get(); }
    ReceiverPort &receiverPort() { return MSComm1; }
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
    void createControls();
    void connectMenu();
    void applyTimerIntervals();
    void restoreGeometry(const WindowGeometry &stored);
    WindowGeometry currentGeometry() const;
    bool CreateConnection();
    bool refuseUnusableDatabase(const QString &path);
    void replayHeldWrites(const QString &path);
    // Waits a little for calls the database has not taken yet, then keeps the rest for the
    // next start; `closingAction` (none when empty) is the closing audit entry.
    void keepHeldWrites(const QString &closingAction);
    void showOpeningWindow();
    QString title() const;

    void onQueueChanged();
    void onCallIn(const QString &text);
    void toConsole(const QString &text);
    void RefreshQueueLists();
    void UpdateCallLengths();
    void layoutControls();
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

    Environment m_env;
    RuntimeSettings m_runtimeSettings;
    SettingsStore m_store;
    UnusableSettingsReport m_unusableSettings;
    SingleInstance m_singleInstance;
    WindowGeometry m_geometry;
    bool m_loaded = false;
    bool m_terminationRequested = false;
    bool m_closing = false;

    QString m_connectionName;
    QSqlDatabase mConn;
    std::unique_ptr<clsQueueItems> mQueue;
    std::array<std::unique_ptr<QueueListModel>, 2> m_queueModels;
    std::unique_ptr<WaitingAlarms> m_waiting;
    ReceiverPort MSComm1;

    QTimer timCallLengths{this};
    QTimer timTimeout{this};
    QTimer timCleanQueue{this};
    QTimer timCalcCalls{this};

    std::unique_ptr<MainMenu> m_menu;
    QLabel *lblTitle = nullptr;
    QLineEdit *txtInfo = nullptr;
    NewsTicker *m_newsTicker = nullptr;
    QLabel *lblAssist = nullptr;
    QLabel *imgAssist = nullptr;
    std::array<QueueListView *, 2> lvwQueue = {};
    DebugConsole *txtDebug = nullptr;
    MonitorStatusBar *StatusBar1 = nullptr;
    NoticeBanner *m_notices = nullptr;
    std::unique_ptr<OutageNotices> m_outages;
    StatusLine *m_status = nullptr;
    LateCallsNotice *m_lateCalls = nullptr;
    QPointer<frmCallPoints> m_callPointsWindow;
};

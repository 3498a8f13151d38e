#include "frmmain.h"

#include "base/clock.h"
#include "base/dialogs.h"
#include "base/exitcode.h"
#include "base/timerinterval.h"
#include "controls/ui/screenplacement.h"
#include "controls/ui/twips.h"
#include "intake/clsqueueitems.h"
#include "intake/testkeys.h"
#include "intake/ui/debugconsole.h"
#include "mainlayout.h"
#include "mainmenu.h"
#include "monitor/queuelistmodel.h"
#include "monitor/ui/latecallsnotice.h"
#include "monitor/ui/monitorstatusbar.h"
#include "monitor/ui/newsticker.h"
#include "monitor/ui/noticebanner.h"
#include "monitor/ui/queuelistview.h"
#include "monitor/ui/statusline.h"
#include "reports/reportcatalogue.h"
#include "station/stationengine.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QMenuBar>
#include <QScreen>

frmMain::frmMain(const Environment &environment, QWidget *parent)
    : QMainWindow(parent), m_env(environment), m_station(environment.station)
{
    setWindowTitle(title());
    timCallLengths.setObjectName(QStringLiteral("timCallLengths"));
    m_ui = std::make_unique<MainLayout>(*this, clock());
    for (const CallPointCodeType type : {clsQueueItems::AssistQueue, clsQueueItems::NormalQueue}) {
        m_queueModels[type] = std::make_unique<QueueListModel>(m_station.state(), type, clock());
        m_ui->lvwQueue[type]->setQueueModel(m_queueModels[type].get());
    }
    m_ui->StatusBar1->addPermanentWidget(new LateCallsNotice(m_station.state(), m_ui->StatusBar1));
    m_status = new StatusLine(m_ui->txtInfo, m_ui->StatusBar1->statusPanel(), this);
    if (m_env.demo)
        m_status->setMark(QStringLiteral("Demo"));
    connect(m_ui->m_notices, &NoticeBanner::changed, this, [this] { m_ui->layoutControls(); });
    m_menu = std::make_unique<MainMenu>(menuBar());
    connectMenu();
    connectStation();
    qApp->installEventFilter(this);
}

frmMain::~frmMain()
{
    qApp->removeEventFilter(this);
}

void frmMain::connectStation()
{
    connect(&timCallLengths, &QTimer::timeout, this, &frmMain::UpdateCallLengths);
    const StationState &state = m_station.state();
    connect(&state, &StationState::thresholdPassed, this, &frmMain::UpdateCallLengths);
    connect(&state, &StationState::countsChanged, this, [this](const DailyCallCounts &counts) {
        m_ui->m_newsTicker->setText(counts.tickerText());
    });

    // The engine's own thread announces these: each is queued to this window.
    const StationEngine &engine = m_station.engine();
    connect(&engine, &StationEngine::callsChanged, this, &frmMain::onQueueChanged);
    connect(&engine, &StationEngine::callIn, this, &frmMain::onCallIn);
    connect(&engine, &StationEngine::cleanedUp, this, &frmMain::RefreshQueueLists);
    connect(&engine, &StationEngine::escalated, this, &frmMain::bringForward);
    connect(&engine, &StationEngine::received, this, &frmMain::toConsole);
    connect(&engine, &StationEngine::fragmentDropped, this,
            [this](const QString &fragment) { toConsole(tr("dropped %1").arg(fragment)); });
    connect(&engine, &StationEngine::polledWhileClosed, this,
            [this] { m_status->ShowStatus(StatusLine::PortClosed); });
    connect(&m_station.notices(), &StationNotices::posted, this, &frmMain::showNotice);
}

void frmMain::showNotice(const StationNotice &notice)
{
    if (notice.text.isEmpty())
        m_ui->m_notices->clearNotice(notice.subject);
    else
        m_ui->m_notices->setNotice(notice.subject, notice.text, notice.shownFor);
}

void frmMain::connectMenu()
{
    connect(m_menu->mnuFileWhatsNew, &QAction::triggered, this, &frmMain::showWhatsNew);
    connect(m_menu->mnuFileExit, &QAction::triggered, this, [this] {
        // Ctrl+X is one slip away from Ctrl+C: nothing stops the station unasked.
        if (!m_env.dialogs.question(QString(),
                                    tr("Stop monitoring calls? Calls will not be recorded until "
                                       "Corvalo is started again."),
                                    Dialogs::Icon::Exclamation))
            return;
        // Without the closing steps of the window, but the log says the station stopped, and
        // calls the database has not taken yet are kept all the same.
        if (m_loaded)
            m_station.stop(QStringLiteral("Exit Corvalo"));
        Q_EMIT exitRequested();
    });
    connect(m_menu->mnuAbout, &QAction::triggered, this, &frmMain::showAbout);
    connect(m_menu->mnuSetupCallPoints, &QAction::triggered, this, &frmMain::showCallPoints);
    connect(m_menu->mnuSetupSettings, &QAction::triggered, this, &frmMain::showSettings);
    connect(m_menu->mnuFileBackup, &QAction::triggered, this, &frmMain::runBackup);
    connect(m_menu->mnuDisplayUpload, &QAction::triggered, this, &frmMain::runDisplayUpload);
    const std::pair<QAction *, ReportKind> reports[] = {
        {m_menu->mnuReportCallPointStatistics, ReportKind::CallPointStatistics},
        {m_menu->mnuReportCallPointActivity, ReportKind::CallPointActivity},
        {m_menu->mnuReportCallPointsActivity, ReportKind::AllCallPointsActivity},
        {m_menu->mnuReportCallPointList, ReportKind::CallPointList},
        {m_menu->mnuReportApplicationActivity, ReportKind::AppActivity},
        {m_menu->mnuReportResponseTimes, ReportKind::ResponseTimes}};
    for (const auto &[action, kind] : reports)
        connect(action, &QAction::triggered, this, [this, kind] { showReport(kind); });
}

// Shows the station's problems in boxes, in their order, until one ends the start or the
// program is told to end; true when start-up is to end.
bool frmMain::say(const QList<CallStation::Problem> &problems)
{
    for (const CallStation::Problem &problem : problems) {
        if (m_terminationRequested)
            break;
        // Said before the box, which may stand with nobody to answer it.
        if (problem.ends)
            refuseStart(problem.title, problem.text);
        if (!problem.text.isEmpty())
            m_env.dialogs.message(problem.ends || problem.step == CallStation::Step::Installation
                                      ? Dialogs::Icon::Stop
                                      : Dialogs::Icon::Exclamation,
                                  problem.title, problem.text);
        if (problem.ends)
            return true;
    }
    return m_terminationRequested;
}

void frmMain::refuseStart(const QString &title, const QString &text)
{
    if (!text.isEmpty())
        tellStandardError(title, text);
    m_exitCode = ExitCode::StartFailed;
}

void frmMain::sayUnusableSettings(const QList<UnusableSetting> &values)
{
    if (!values.isEmpty())
        m_env.dialogs.message(Dialogs::Icon::Exclamation,
                              QLatin1String(UnusableSettingsReport::Title),
                              UnusableSettingsReport::text(values));
}

bool frmMain::Load()
{
    m_ui->lblTitle->setText(title());
    const CallStation::StartOutcome started =
        m_station.start({[this] {
                             frmSplashscreen splash(this);
                             splash.setDisposeDelay(m_env.splashTime);
                             splash.setAutoDispose(true);
                             splash.exec();
                             return !m_terminationRequested;
                         },
                         [this] {
                             m_geometry = m_station.store().readWindowGeometry();
                             restoreGeometry(m_geometry);
                             applyViewTimers();
                         }});
    if (!m_station.isRunning()) {
        // No box for a station already running: it is the one in front of the user.
        if (m_station.lockHeldByAnother())
            refuseStart(QString(), started.problems.last().text);
        else
            say(started.problems);
        return false;
    }

    // Calls come in, are shown and recorded from here on, whatever box stands: a box that does
    // not end the start waited until now.
    m_loaded = true;
    showOpeningWindow();
    if (!say(started.problems))
        sayUnusableSettings(started.unusable);
    // Told to end while a box stood: the window has closed, with its closing steps.
    return !m_terminationRequested;
}

void frmMain::requestTermination()
{
    m_terminationRequested = true;
    if (m_loaded)
        close();
}

bool frmMain::TestAndOpenPort()
{
    const auto error = m_station.openPort();
    if (error)
        showPortError(*error);
    return !error;
}

void frmMain::showPortError(const ReceiverPort::Error &error)
{
    m_env.dialogs.message(Dialogs::Icon::Stop, error.title(), error.text());
}

// The window's own timers; the station sets its own by the same settings.
void frmMain::applyViewTimers()
{
    m_status->setFallbackInterval(runtimeSettings().clearMessageInterval());
    m_status->start();
    startOrStop(timCallLengths, runtimeSettings().callLengthsInterval());
}

void frmMain::restoreGeometry(const WindowGeometry &stored)
{
    WindowGeometry geometry = stored;
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        geometry = stored.boundedTo(Twips::fromPixels(screen->availableSize().width(), this),
                                    Twips::fromPixels(screen->availableSize().height(), this));
    resize(Twips::toPixels(geometry.Width, this), Twips::toPixels(geometry.Height, this));
    m_ui->applyColumns(geometry);
}

WindowGeometry frmMain::currentGeometry() const
{
    WindowGeometry geometry;
    geometry.Width = Twips::fromPixels(width(), this);
    geometry.Height = Twips::fromPixels(height(), this);
    geometry.State = isMinimized()   ? WindowGeometry::Minimised
                     : isMaximized() ? WindowGeometry::Maximised
                                     : WindowGeometry::Normal;
    m_ui->storeColumns(geometry);
    return geometry;
}

void frmMain::showOpeningWindow()
{
    ScreenPlacement::centreInView(this);
    if (m_geometry.State == WindowGeometry::Maximised) {
        showMaximized();
        return;
    }
    show();
    // Now that the frame is known: all of it in view.
    ScreenPlacement::centreInView(this);
}

QString frmMain::title() const
{
    return m_env.demo ? QStringLiteral("Corvalo Demo") : QStringLiteral("Corvalo");
}

void frmMain::closeEvent(QCloseEvent *event)
{
    if (m_closing) {
        event->ignore(); // already closing, waiting for the database
        return;
    }
    if (m_loaded) {
        m_closing = true;
        m_station.stop(CloseAction);
        m_station.store().writeWindowGeometry(currentGeometry());
    }
    event->accept();
}

void frmMain::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    m_ui->layoutControls();
}

void frmMain::changeEvent(QEvent *event)
{
    QMainWindow::changeEvent(event);
    // Nothing moves while minimised; the layout is redone on restore.
    if (event->type() == QEvent::WindowStateChange)
        m_ui->layoutControls();
}

QString frmMain::statusText() const
{
    return m_status->text();
}

void frmMain::ResizeListviews()
{
    m_ui->ResizeListviews();
}

void frmMain::onQueueChanged()
{
    m_status->ShowStatus(StatusLine::IncomingCall);
    RefreshQueueLists();
}

void frmMain::onCallIn(const QString &text)
{
    // A new call must be seen; but whoever types in another of the station's windows keeps
    // the keyboard, and an edit there is never cut short.
    if (!QApplication::activeWindow())
        bringForward();
    if (m_ui->txtDebug->isVisible())
        m_ui->txtDebug->appendLine(text);
}

void frmMain::toConsole(const QString &text)
{
    m_ui->txtDebug->appendLine(text + QLatin1Char(' ') +
                               clock().now().time().toString(QStringLiteral("HH:mm:ss")));
}

// The lists' rows follow the queue call by call through their models; what is left to do here
// is to show the assist list while it holds calls, and lay the lists out when it comes or goes.
void frmMain::RefreshQueueLists()
{
    QueueListView *assist = m_ui->lvwQueue[clsQueueItems::AssistQueue];
    const bool assistCalls = m_station.state().count(clsQueueItems::AssistQueue) > 0;
    if (assist->isHidden() == assistCalls) {
        assist->setVisible(assistCalls);
        ResizeListviews();
    }
}

void frmMain::UpdateCallLengths()
{
    for (QueueListView *list : m_ui->lvwQueue)
        list->refreshVisibleRows();
}

void frmMain::bringForward()
{
    if (isMinimized())
        setWindowState(windowState() & ~Qt::WindowMinimized);
    raise();
    // The station's own windows (call points, settings, reports) and their boxes stay above
    // it, owners before what they own: nobody types into a window the monitor covers and no
    // box hides behind it, with or without a window manager to see to it.
    for (QWidget *own : findChildren<QWidget *>()) {
        if (own->isWindow() && own->isVisible())
            own->raise();
    }
    QApplication::alert(this);
}

bool frmMain::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyRelease && watched->isWidgetType() &&
        static_cast<QWidget *>(watched)->window() == this &&
        handleKeyRelease(static_cast<QKeyEvent *>(event)))
        return true;
    return QMainWindow::eventFilter(watched, event);
}

// Ctrl+D shows or hides the console; with the console shown, Ctrl+digit feeds test messages.
bool frmMain::handleKeyRelease(QKeyEvent *event)
{
    const auto modifiers =
        event->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier |
                              Qt::MetaModifier | Qt::KeypadModifier);
    if (event->isAutoRepeat() || modifiers != Qt::ControlModifier)
        return false;
    DebugConsole *console = m_ui->txtDebug;
    if (event->key() == Qt::Key_D) {
        console->setVisible(!console->isVisible());
        return true;
    }
    const auto message = testKeyMessage(event->key());
    if (!message || !console->isVisible())
        return false;
    m_station.feed(*message);
    return true;
}

/*
 * Runs the station's main window. The constructor places the controls at designed twip positions
 * and wires the timers and the receiver port. Load then takes the single-instance lock, checks the
 * installation, creates the queue with its list models and waiting alarms, opens and upgrades the
 * database, replays held writes, opens the port and shows the window. Port messages feed the
 * queue, queue changes refresh the two lists, and four timers poll the port, refresh call lengths,
 * scan for timed-out calls and recount the day's calls. Closing keeps writes the database has not
 * yet taken, in a journal the next Load replays.
 */
#include "frmmain.h"

#include "callpoints/frmcallpoints.h"
#include "clock.h"
#include "controls/windowfont.h"
#include "dialogs.h"
#include "displays/displayupload.h"
#include "frmwhatsnew.h"
#include "intake/closingwrites.h"
#include "intake/clsqueueitems.h"
#include "intake/debugconsole.h"
#include "intake/testkeys.h"
#include "mainmenu.h"
#include "monitor/dailycounts.h"
#include "monitor/latecallsnotice.h"
#include "monitor/monitorstatusbar.h"
#include "monitor/newsticker.h"
#include "monitor/noticebanner.h"
#include "monitor/outagenotices.h"
#include "monitor/pictures.h"
#include "monitor/queuelistmodel.h"
#include "monitor/queuelistview.h"
#include "monitor/statusline.h"
#include "monitor/waitingalarms.h"
#include "reports/frmrunreport.h"
#include "screenplacement.h"
#include "settings/frmsettings.h"
#include "store/audit.h"
#include "store/backup.h"
#include "store/database.h"
#include "store/databasecheck.h"
#include "store/heldwritejournal.h"
#include "twips.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QScreen>

namespace {

// The designed places of the window's controls, in twips.
namespace Layout {
// All values are twips, 1440 to the inch; ResizeListviews and layoutControls turn them into pixels
// through Twips.
constexpr int ListLeft = 120;
constexpr int AssistListTop = 960;
constexpr int AssistListHeightMargin = 400;
constexpr int ListGap = 150;
constexpr int HiddenAssistShift = 250;
constexpr int NormalListBottomAdjust = 130;
constexpr int IconGap = 150;
constexpr int TickerRightMargin = 150;
constexpr int TickerGap = 260;
} // namespace Layout

const QString InstallationTitle = QStringLiteral("Incorrect Installation");

} // namespace

// The connection name carries this window's address in hex, so each window opens its own named
// database connection; the lock is taken on the database's path.
frmMain::frmMain(const Environment &environment, QWidget *parent)
    : QMainWindow(parent), m_env(environment),
      m_singleInstance(Database::filePath(environment.programFolder)),
      m_connectionName(QStringLiteral("Corvalo-%1").arg(quintptr(this), 0, 16))
{
    setWindowTitle(title());
    timCallLengths.setObjectName(QStringLiteral("timCallLengths"));
    timTimeout.setObjectName(QStringLiteral("timTimeout"));
    timCleanQueue.setObjectName(QStringLiteral("timCleanQueue"));
    timCalcCalls.setObjectName(QStringLiteral("timCalcCalls"));
    m_runtimeSettings.DebugMode = commandLineSetsDebugMode(m_env.arguments);
    createControls();
    connectMenu();

    // Only timCalcCalls starts here. The other three wait for applyTimerIntervals in Load, so the
    // port is not polled and the queue is not scanned before they exist.
    connect(&timTimeout, &QTimer::timeout, &MSComm1, &ReceiverPort::PollPort);
    connect(&timCallLengths, &QTimer::timeout, this, [this] {
        // Anything waiting (a poll, a removal) runs first, so the rows match the queue.
        QCoreApplication::processEvents();
        // Call lengths are redrawn from the queue as it stands after those pending events.
        UpdateCallLengths();
    });
    connect(&timCleanQueue, &QTimer::timeout, this, [this] {
        // Timed-out calls leave the queue first, so the assist list is then shown or hidden by
        // what remains.
        mQueue->ScanTimeout();
        RefreshQueueLists();
    });
    connect(&timCalcCalls, &QTimer::timeout, this, &frmMain::CalcCalls);
    // This timer runs before Load; CalcCalls skips its work until Load has created the connection.
    timCalcCalls.start(RuntimeSettings::CalcCallsInterval);

    connect(&MSComm1, &ReceiverPort::received, this, &frmMain::toConsole);
    connect(&MSComm1, &ReceiverPort::fragmentDropped, this,
            [this](const QString &fragment) { toConsole(tr("dropped %1").arg(fragment)); });
    connect(&MSComm1, &ReceiverPort::polledWhileClosed, this,
            [this] { m_status->ShowStatus(StatusLine::PortClosed); });
    // Made before Load because the banner exists from createControls and the port can fail from
    // the start; Load adds the queue's recorder to what is watched.
    m_outages = std::make_unique<OutageNotices>(*m_notices, mConn, m_env.clock);
    m_outages->watch(MSComm1);

    // Filters the whole application, so a key release reaches handleKeyRelease whichever child of
    // this window has focus; the destructor removes the filter first.
    qApp->installEventFilter(this);
}

frmMain::~frmMain()
{
    qApp->removeEventFilter(this);
    MSComm1.close();
    // The alarms and list models refer to the queue, so they go before it. The connection handle
    // is dropped before removeDatabase, which expects no QSqlDatabase for that name still in use.
    m_waiting.reset();
    for (auto &model : m_queueModels)
        model.reset();
    mQueue.reset();
    mConn.close();
    mConn = QSqlDatabase();
    QSqlDatabase::removeDatabase(m_connectionName);
}

void frmMain::createControls()
{
    auto *central = new QWidget(this);
    central->setAutoFillBackground(true);
    QPalette palette = central->palette();
    palette.setColor(QPalette::Window, Qt::white);
    central->setPalette(palette);
    central->setFont(tahoma(8.25));
    setCentralWidget(central);

    // Gives each control its object name and its designed twip rectangle in one call.
    const auto place = [](QWidget *widget, const char *name, int left, int top, int width,
                          int height) {
        widget->setObjectName(QLatin1String(name));
        Twips::place(widget, left, top, width, height);
    };

    lblTitle = new QLabel(central);
    lblTitle->setFont(tahoma(15.75, true));
    place(lblTitle, "lblTitle", 120, 120, 2895, 375);

    txtInfo = new QLineEdit(central);
    txtInfo->setReadOnly(true);
    txtInfo->setFrame(false);
    txtInfo->setFocusPolicy(Qt::NoFocus);
    place(txtInfo, "txtInfo", 120, 480, 2550, 195);

    m_newsTicker = new NewsTicker(central);
    place(m_newsTicker, "NewsTicker", 4680, 480, 2175, 255);
    // The ticker is widened to fit its current text plus 150 twips, but it is never narrowed below
    // the designed 2175.
    const int tickerText = m_newsTicker->fontMetrics().horizontalAdvance(m_newsTicker->text()) +
                           Twips::toPixels(150, central);
    m_newsTicker->resize(qMax(m_newsTicker->width(), tickerText), m_newsTicker->height());

    lblAssist = new QLabel(tr("Assist Call"), central);
    lblAssist->setFont(tahoma(15.75, true));
    lblAssist->setAlignment(Qt::AlignCenter);
    place(lblAssist, "lblAssist", 3000, 600, 1695, 375);
    // Where Tahoma is missing the fallback font runs wider: keep the whole heading.
    lblAssist->resize(qMax(lblAssist->width(), lblAssist->sizeHint().width()), lblAssist->height());
    // The heading stays hidden until the assist list is shown; ResizeListviews shows the heading
    // and the icon together with the list.
    lblAssist->hide();

    imgAssist = new QLabel(central);
    place(imgAssist, "imgAssist", 2685, 675, 240, 240);
    imgAssist->setPixmap(Pictures::warningIcon(imgAssist->width()));
    imgAssist->hide();

    // lvwQueue is indexed by queue type, so the same index picks a list, its model and the queue's
    // count.
    for (int type : {clsQueueItems::AssistQueue, clsQueueItems::NormalQueue})
        lvwQueue[type] = new QueueListView(central);
    QueueListView *assist = lvwQueue[clsQueueItems::AssistQueue];
    place(assist, "lvwQueue0", Layout::ListLeft, Layout::AssistListTop, 6495, 1455);
    assist->setFont(tahoma(12, true));
    QPalette assistPalette = assist->palette();
    assistPalette.setColor(QPalette::Text, QColor(255, 0, 0));
    assistPalette.setBrush(QPalette::Base, QBrush(Pictures::assistBackground()));
    assist->setPalette(assistPalette);
    assist->hide();
    place(lvwQueue[clsQueueItems::NormalQueue], "lvwQueue1", Layout::ListLeft, 2520, 6495, 2175);
    lvwQueue[clsQueueItems::NormalQueue]->setFont(tahoma(12));

    txtDebug = new DebugConsole(central);
    place(txtDebug, "txtDebug", 3000, 3120, 3135, 1455);
    txtDebug->hide();

    StatusBar1 = new MonitorStatusBar(m_env.clock, this);
    setStatusBar(StatusBar1);
    m_status = new StatusLine(txtInfo, StatusBar1->statusPanel(), this);
    if (m_env.demo)
        m_status->setMark(QStringLiteral("Demo"));

    m_notices = new NoticeBanner(central);
    // A notice appearing or going changes the room left for the normal list, so the layout is
    // redone.
    connect(m_notices, &NoticeBanner::changed, this, &frmMain::layoutControls);

    m_menu = std::make_unique<MainMenu>(menuBar());
}

void frmMain::connectMenu()
{
    connect(m_menu->mnuFileWhatsNew, &QAction::triggered, this, &frmMain::showWhatsNew);
    connect(m_menu->mnuFileExit, &QAction::triggered, this, [this] {
        // At once, without the closing steps; but calls the database has not taken yet are
        // kept all the same.
        if (m_loaded)
            keepHeldWrites(QString());
        Q_EMIT exitRequested();
    });
    connect(m_menu->mnuAbout, &QAction::triggered, this, &frmMain::showAbout);
    connect(m_menu->mnuSetupCallPoints, &QAction::triggered, this, &frmMain::showCallPoints);
    connect(m_menu->mnuSetupSettings, &QAction::triggered, this, &frmMain::showSettings);
    connect(m_menu->mnuFileBackup, &QAction::triggered, this, &frmMain::runBackup);
    connect(m_menu->mnuDisplayUpload, &QAction::triggered, this, &frmMain::runDisplayUpload);
    // Each menu entry opens the same report window with its own kind, captured by value in its
    // lambda.
    const std::pair<QAction *, ReportKind> reports[] = {
        {m_menu->mnuReportCallPointStatistics, ReportKind::CallPointStatistics},
        {m_menu->mnuReportCallPointActivity, ReportKind::CallPointActivity},
        {m_menu->mnuReportCallPointsActivity, ReportKind::AllCallPointsActivity},
        {m_menu->mnuReportCallPointList, ReportKind::CallPointList},
        {m_menu->mnuReportApplicationActivity, ReportKind::AppActivity}};
    for (const auto &[action, kind] : reports)
        connect(action, &QAction::triggered, this, [this, kind] { showReport(kind); });
}

bool frmMain::Load()
{
    const bool locked = m_singleInstance.tryLock();
    // A lock already held by another process ends Load with no box shown. A lock refused for any
    // other reason is told below, after the installation checks.
    if (!locked && m_singleInstance.heldByAnother())
        return false;

    lblTitle->setText(title());
    const bool haveDatabaseDriver =
        QSqlDatabase::isDriverAvailable(QLatin1String(Database::DriverName));
    // These checks only tell the user. Load stops later, at the lock or at CreateConnection, so
    // every problem found is shown before the start is abandoned.
    if (!haveDatabaseDriver)
        m_env.dialogs.message(Dialogs::Icon::Stop, InstallationTitle,
                              QStringLiteral("Corvalo does not appear to be installed correctly. "
                                             "The Qt SQLite database driver is missing: install "
                                             "the package libqt6sql6-sqlite, or reinstall "
                                             "Corvalo."));
    const QFileInfo folder(m_env.programFolder);
    const bool folderUsable = folder.isDir() && folder.isWritable();
    if (!folderUsable)
        m_env.dialogs.message(Dialogs::Icon::Stop, InstallationTitle,
                              QStringLiteral("Corvalo does not appear to be installed correctly. "
                                             "The program folder %1 is missing or not writable: "
                                             "Corvalo keeps its database there.")
                                  .arg(QDir::toNativeSeparators(m_env.programFolder)));
    // Without its lock beside the database a station could run twice on it.
    if (!locked) {
        // An unusable folder already explains why the lock failed, so no second box is shown.
        if (folderUsable)
            m_env.dialogs.message(Dialogs::Icon::Stop, QString(),
                                  tr("Corvalo cannot take its lock file %1, which keeps a second "
                                     "station off the same database.")
                                      .arg(QDir::toNativeSeparators(m_singleInstance.path())));
        return false;
    }

    {
        // Modal. A termination request during it only sets m_terminationRequested, since m_loaded
        // is still false, and that flag is checked right after.
        frmSplashscreen splash(this);
        splash.setDisposeDelay(m_env.splashTime);
        splash.setAutoDispose(true);
        splash.exec();
    }
    if (m_terminationRequested)
        return false;

    mQueue = std::make_unique<clsQueueItems>(m_runtimeSettings, m_env.clock, m_env.sounds);
    connect(mQueue.get(), &clsQueueItems::Changed, this, &frmMain::onQueueChanged);
    connect(mQueue.get(), &clsQueueItems::CallIn, this, &frmMain::onCallIn);
    connect(&MSComm1, &ReceiverPort::messagesArrived, mQueue.get(),
            &clsQueueItems::ProcessCallPoint);
    m_outages->watch(mQueue->recorder());
    // The lists take their columns from the models, before the stored widths are set.
    for (const int type : {clsQueueItems::AssistQueue, clsQueueItems::NormalQueue}) {
        m_queueModels[size_t(type)] =
            std::make_unique<QueueListModel>(*mQueue, type, m_runtimeSettings, m_env.clock);
        lvwQueue[size_t(type)]->setQueueModel(m_queueModels[size_t(type)].get());
    }
    m_waiting =
        std::make_unique<WaitingAlarms>(*mQueue, m_runtimeSettings, m_env.clock, m_env.sounds);
    m_lateCalls = new LateCallsNotice(*m_waiting, this, StatusBar1);
    StatusBar1->addPermanentWidget(m_lateCalls);

    // Settings are read before the timers take their intervals and before the port number is used
    // to open the port.
    m_store.read(m_runtimeSettings);
    m_geometry = m_store.readWindowGeometry();
    restoreGeometry(m_geometry);
    applyTimerIntervals();

    if (!CreateConnection())
        return false;
    const QString databasePath = Database::filePath(m_env.programFolder);
    // A file that exists but is no working database stops the start before the schema upgrade
    // could write to it; a missing file is reported by the open below.
    if (refuseUnusableDatabase(databasePath))
        return false;
    if (!Database::OpenDatabaseConnection(mConn, databasePath)) {
        m_env.dialogs.message(Dialogs::Icon::Stop, QLatin1String(Database::CannotFindTitle),
                              QLatin1String(Database::CannotFindText));
        return false;
    }
    const Database::SchemaUpgrade upgrade = Database::UpdateDatabaseSchema(mConn);
    // Any outcome other than a current schema is told, but it does not stop the start.
    if (upgrade.outcome != Database::SchemaUpgrade::Outcome::Current)
        m_env.dialogs.message(Dialogs::Icon::Exclamation, QString(), upgrade.message());
    if (m_terminationRequested)
        return false;

    replayHeldWrites(databasePath);
    mQueue->Init(mConn, m_runtimeSettings.AutoRemoveCall);

    // A failed port does not stop the station. showPortError has already told the error, and this
    // box adds the port number; after a termination request neither this box nor the rest of Load
    // runs.
    if (!TestAndOpenPort() && !m_terminationRequested)
        m_env.dialogs.message(Dialogs::Icon::Exclamation, QStringLiteral("Port Error"),
                              QStringLiteral("Could not open Port %1").arg(m_runtimeSettings.Port));
    if (m_terminationRequested)
        return false;

    WriteAudit(mConn, QStringLiteral("Started Corvalo"), m_env.clock.now());
    m_unusableSettings.say(m_store.unusableValues(), mConn, m_env.dialogs, m_env.clock);
    // From here a termination request closes the window, and that close keeps held writes.
    m_loaded = true;
    m_waiting->start();
    showOpeningWindow();
    return true;
}

void frmMain::requestTermination()
{
    // Before Load completes, the request is only noted; Load checks it after each step that can
    // wait on the user, and returns false.
    if (m_loaded)
        close();
    else
        m_terminationRequested = true;
}

// A file that is no working database is refused before anything is written to it.
bool frmMain::refuseUnusableDatabase(const QString &path)
{
    if (!QFileInfo::exists(path))
        return false; // told as a missing database when it is opened
    const auto problem = DatabaseCheck::problem(path);
    if (problem)
        m_env.dialogs.message(Dialogs::Icon::Stop, QLatin1String(DatabaseCheck::RefusalTitle),
                              DatabaseCheck::refusal(path, *problem));
    return problem.has_value();
}

// Writes kept at the last close go in before the receiver is read, so the calls keep their
// order.
void frmMain::replayHeldWrites(const QString &path)
{
    HeldWriteJournal journal(path);
    if (journal.exists())
        m_outages->journalReplayed(journal.path(), journal.replay(mConn, m_env.clock.now()));
}

void frmMain::keepHeldWrites(const QString &closingAction)
{
    ClosingWrites closing(mQueue->recorder(), mConn, Database::filePath(m_env.programFolder));
    // Connected before finish, so that any wait finish reports reaches the outage notices.
    connect(&closing, &ClosingWrites::waiting, m_outages.get(), &OutageNotices::closingWait);
    const ClosingWrites::Outcome outcome = closing.finish(closingAction, m_env.clock.now());
    // An error means the counted writes are lost; otherwise a positive count waits in the journal
    // for the next Load's replay.
    if (!outcome.error.isEmpty())
        qWarning("Corvalo: %lld held writes are lost, the journal could not be written: %s",
                 qlonglong(outcome.journaled), qPrintable(outcome.error));
    else if (outcome.journaled > 0)
        qInfo("Corvalo: %lld held writes kept for the next start", qlonglong(outcome.journaled));
}

bool frmMain::CreateConnection()
{
    if (!QSqlDatabase::isDriverAvailable(QLatin1String(Database::DriverName))) {
        m_env.dialogs.message(Dialogs::Icon::Stop, QStringLiteral("MDAC 2.5 Required"),
                              QStringLiteral("MDAC 2.5 is required to run this application. "
                                             "Here that is the Qt SQLite database driver: "
                                             "install the package libqt6sql6-sqlite."));
        return false;
    }
    // Named, so it never takes Qt's default connection; the destructor removes it under the same
    // name.
    mConn = QSqlDatabase::addDatabase(QLatin1String(Database::DriverName), m_connectionName);
    return true;
}

bool frmMain::TestAndOpenPort()
{
    // The line settings for the port come from the store, keyed by the configured port number.
    const auto error = MSComm1.TestAndOpenPort(m_store.receiverLine(m_runtimeSettings.Port));
    if (error)
        showPortError(*error);
    return !error;
}

void frmMain::showPortError(const ReceiverPort::Error &error)
{
    m_env.dialogs.message(Dialogs::Icon::Stop, QStringLiteral("Error %1").arg(error.number),
                          QStringLiteral("%1 - %2").arg(error.number).arg(error.description));
}

void frmMain::applyTimerIntervals()
{
    m_status->setFallbackInterval(m_runtimeSettings.clearMessageInterval());
    m_status->start();
    const auto startOrStop = [](QTimer &timer, std::chrono::milliseconds interval) {
        // A zero interval stops the timer rather than firing without pause.
        timer.setInterval(interval);
        // For example, a stored call-length interval of 0 leaves call lengths as they are until a
        // nonzero value is applied.
        if (interval.count() > 0)
            timer.start();
        else
            timer.stop();
    };
    startOrStop(timCallLengths, m_runtimeSettings.callLengthsInterval());
    // Polling uses a fixed interval, never a stored one.
    startOrStop(timTimeout, RuntimeSettings::PollInterval);
    startOrStop(timCleanQueue, m_runtimeSettings.cleanQueueInterval());
}

void frmMain::restoreGeometry(const WindowGeometry &stored)
{
    WindowGeometry geometry = stored;
    // The stored size is limited to the primary screen's available area, both in twips, so a size
    // saved on a larger screen still fits; with no primary screen it is used as stored.
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        geometry = stored.boundedTo(Twips::fromPixels(screen->availableSize().width(), this),
                                    Twips::fromPixels(screen->availableSize().height(), this));
    resize(Twips::toPixels(geometry.Width, this), Twips::toPixels(geometry.Height, this));
    // Both lists get the same three widths; currentGeometry reads them back from the assist list
    // only.
    for (QueueListView *list : lvwQueue) {
        list->setColumnWidth(QueueListView::CallPointColumn,
                             Twips::toPixels(geometry.QueueColumn1, this));
        list->setColumnWidth(QueueListView::CallStartColumn,
                             Twips::toPixels(geometry.QueueColumn2, this));
        list->setColumnWidth(QueueListView::CallLengthColumn,
                             Twips::toPixels(geometry.QueueColumn3, this));
    }
}

WindowGeometry frmMain::currentGeometry() const
{
    WindowGeometry geometry;
    geometry.Width = Twips::fromPixels(width(), this);
    geometry.Height = Twips::fromPixels(height(), this);
    // A window that is both minimised and maximised is stored as minimised.
    geometry.State = isMinimized()   ? WindowGeometry::Minimised
                     : isMaximized() ? WindowGeometry::Maximised
                                     : WindowGeometry::Normal;
    const QueueListView *list = lvwQueue[clsQueueItems::AssistQueue];
    geometry.QueueColumn1 =
        Twips::fromPixels(list->columnWidth(QueueListView::CallPointColumn), this);
    geometry.QueueColumn2 =
        Twips::fromPixels(list->columnWidth(QueueListView::CallStartColumn), this);
    geometry.QueueColumn3 =
        Twips::fromPixels(list->columnWidth(QueueListView::CallLengthColumn), this);
    return geometry;
}

void frmMain::showOpeningWindow()
{
    // Centred before showing, so the first frame appears in place, and again once show has made
    // the frame size known. A maximised window needs no second centring.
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
        // Set before keepHeldWrites, so a close asked for while it waits on the database is
        // ignored rather than run twice.
        m_closing = true;
        keepHeldWrites(QStringLiteral("Close Corvalo"));
        // Only a loaded window keeps writes and stores its geometry; before Load the close is
        // simply accepted.
        m_store.writeWindowGeometry(currentGeometry());
    }
    event->accept();
}

void frmMain::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    layoutControls();
}

void frmMain::changeEvent(QEvent *event)
{
    QMainWindow::changeEvent(event);
    // Nothing moves while minimised; the layout is redone on restore.
    if (event->type() == QEvent::WindowStateChange)
        layoutControls();
}

QString frmMain::statusText() const
{
    return m_status->text();
}

void frmMain::ResizeListviews()
{
    // A minimised window has a collapsed area; changeEvent redoes the layout on restore.
    if (isMinimized())
        return;
    QWidget *area = centralWidget();
    const auto px = [area](int twips) { return Twips::toPixels(twips, area); };
    // The designed layout counts the status bar inside the window's inner area.
    const int innerWidth = area->width();
    const int innerHeight = area->height() + StatusBar1->height();

    QueueListView *assist = lvwQueue[clsQueueItems::AssistQueue];
    QueueListView *normal = lvwQueue[clsQueueItems::NormalQueue];
    const int left = px(Layout::ListLeft);
    const int assistTop = px(Layout::AssistListTop);
    const int listWidth = qMax(0, innerWidth - 2 * left);
    // At 15 twips a pixel, an innerHeight of 600 px gives 300 - 64 - about 27 = about 209 px for
    // the assist list. qMax holds small windows at 0 rather than a negative height.
    const int assistHeight =
        qMax(0, innerHeight / 2 - assistTop - px(Layout::AssistListHeightMargin));
    assist->setGeometry(left, assistTop, listWidth, assistHeight);

    const bool assistShown = !assist->isHidden();
    lblAssist->setVisible(assistShown);
    imgAssist->setVisible(assistShown);

    // With the assist list hidden, the normal list starts 250 twips above where the assist list
    // would be and takes its room; with it shown, the normal list starts one gap below it.
    const int normalTop = assistShown ? assistTop + assistHeight + px(Layout::ListGap)
                                      : assistTop - px(Layout::HiddenAssistShift);
    // The bottom is the inner height less the status bar and a margin equal to the left one,
    // adjusted by 130 twips.
    int normalHeight = qMax(0, innerHeight - normalTop - StatusBar1->height() - left +
                                   px(Layout::NormalListBottomAdjust));
    // Notices take the bottom of the normal list's place: they never cover a call.
    if (!m_notices->isHidden()) {
        // The banner gets the height it needs at the list width. The list shrinks by that height
        // plus one gap, and the banner fills the freed strip below it.
        const int noticeHeight = m_notices->heightForWidth(listWidth);
        normalHeight = qMax(0, normalHeight - noticeHeight - px(Layout::ListGap));
        m_notices->setGeometry(left, normalTop + normalHeight + px(Layout::ListGap), listWidth,
                               noticeHeight);
    }
    normal->setGeometry(left, normalTop, listWidth, normalHeight);
}

void frmMain::layoutControls()
{
    if (isMinimized())
        return;
    ResizeListviews();
    QWidget *area = centralWidget();
    const auto px = [area](int twips) { return Twips::toPixels(twips, area); };
    const QueueListView *normal = lvwQueue[clsQueueItems::NormalQueue];
    // The heading is centred over the normal list's width and keeps its y; the icon sits one gap
    // to its left.
    lblAssist->move(normal->width() / 2 - lblAssist->width() / 2, lblAssist->y());
    imgAssist->move(lblAssist->x() - imgAssist->width() - px(Layout::IconGap), imgAssist->y());
    // The ticker is right-aligned, with its bottom 260 twips above the assist list's top, which
    // ResizeListviews has just set.
    m_newsTicker->move(area->width() - m_newsTicker->width() - px(Layout::TickerRightMargin),
                       lvwQueue[clsQueueItems::AssistQueue]->y() - m_newsTicker->height() -
                           px(Layout::TickerGap));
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
    if (!QApplication::activeWindow()) {
        raise();
        QApplication::alert(this);
    }
    if (txtDebug->isVisible())
        txtDebug->appendLine(text);
}

void frmMain::toConsole(const QString &text)
{
    txtDebug->appendLine(text + QLatin1Char(' ') +
                         m_env.clock.now().time().toString(QStringLiteral("HH:mm:ss")));
}

void frmMain::RefreshQueueLists()
{
    if (!mQueue)
        return;
    QueueListView *assist = lvwQueue[clsQueueItems::AssistQueue];
    // The assist list appears only while the assist queue holds calls; ResizeListviews then shows
    // or hides the heading and icon to match.
    assist->setVisible(mQueue->Count(clsQueueItems::AssistQueue) > 0);
    ResizeListviews();
}

void frmMain::UpdateCallLengths()
{
    if (!mQueue)
        return;
    for (QueueListView *list : lvwQueue)
        list->refreshVisibleRows();
}

void frmMain::CalcCalls()
{
    if (!mConn.isValid())
        return;
    // A count that returns nothing leaves the ticker's last text in place.
    if (const auto counts = DailyCallCounts::count(mConn, m_env.clock.now().date()))
        m_newsTicker->setText(counts->tickerText());
}

bool frmMain::eventFilter(QObject *watched, QEvent *event)
{
    // Only releases in widgets whose window is this one count, so typing in a dialog or in the
    // call point window triggers nothing. Returning true consumes the release.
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
    // Exactly Ctrl must be held: adding Shift, Alt, Meta or a keypad key, as in Ctrl+Shift+D, lets
    // the release pass unhandled. Auto-repeat is ignored, so a held Ctrl+D does not flicker the
    // console.
    if (event->isAutoRepeat() || modifiers != Qt::ControlModifier)
        return false;
    if (event->key() == Qt::Key_D) {
        txtDebug->setVisible(!txtDebug->isVisible());
        return true;
    }
    const auto message = testKeyMessage(event->key());
    // A test message goes in only while the console is shown and the queue exists; otherwise the
    // key passes on.
    if (!message || !txtDebug->isVisible() || !mQueue)
        return false;
    // Fed through the same slot that the port's messages use.
    mQueue->ProcessCallPoint(*message);
    return true;
}

void frmMain::showAbout()
{
    frmSplashscreen about(this);
    about.setAdditionalInfo(QStringLiteral("COM Port: %1 - Settings: %2")
                                .arg(m_runtimeSettings.Port)
                                .arg(MSComm1.line().describe()));
    about.exec();
}

void frmMain::showWhatsNew()
{
    frmWhatsNew whatsNew(this);
    whatsNew.exec();
}

// The configuration window works beside the monitor; asking again brings it forward.
void frmMain::showCallPoints()
{
    frmCallPoints &window = callPointsWindow();
    window.show();
    window.raise();
    window.activateWindow();
}

frmCallPoints &frmMain::callPointsWindow()
{
    // Created when first needed; with WA_DeleteOnClose, closing the window frees it.
    if (!m_callPointsWindow) {
        m_callPointsWindow = new frmCallPoints(mConn, m_env.dialogs, this);
        m_callPointsWindow->setAttribute(Qt::WA_DeleteOnClose);
    }
    return *m_callPointsWindow;
}

// The call point window carries the upload; the station keeps taking calls meanwhile.
void frmMain::runDisplayUpload()
{
    // The upload is built for this call only and runs in the call point window, which is created
    // if needed.
    DisplayUpload({MSComm1, m_runtimeSettings, m_store, m_env.dialogs, mConn, m_env.clock, this})
        .run(callPointsWindow());
}

void frmMain::showReport(ReportKind kind)
{
    frmRunReport::open(this, kind, mConn, m_env.clock, m_env.dialogs);
}

void frmMain::showSettings()
{
    frmSettings settings(m_store, mConn, m_env.clock, m_env.dialogs, m_env.programFolder, this);
    // Modal. Each applied signal makes the station take the new settings while the dialog is still
    // open.
    connect(&settings, &frmSettings::applied, this, &frmMain::applySettings);
    settings.exec();
}

void frmMain::applySettings()
{
    // Same order as in Load: settings first, then unusable values are told, the timers take the
    // new intervals, and the port is reopened on the number now set.
    m_store.read(m_runtimeSettings);
    m_unusableSettings.say(m_store.unusableValues(), mConn, m_env.dialogs, m_env.clock);
    applyTimerIntervals();
    TestAndOpenPort();
}

void frmMain::runBackup()
{
    const auto fail = [this](const Backup::Error &error) {
        m_env.dialogs.message(
            Dialogs::Icon::Exclamation, QStringLiteral("Error creating Backup"),
            QStringLiteral("An error occured while attempting to create backup\n%1 - %2")
                .arg(error.number)
                .arg(error.description));
    };
    // The target depends on the stored location, the program folder and today's date, so a second
    // backup on the same day asks before overwriting.
    const Backup::Target target = Backup::target(m_store.text(SettingsKey::BackupLocation),
                                                 m_env.programFolder, m_env.clock.now().date());
    if (target.error)
        return fail(*target.error);
    if (QFileInfo::exists(target.path) &&
        !m_env.dialogs.question(QStringLiteral("Overwrite Backup?"),
                                QStringLiteral("A backup for today already exists. Do you wish to "
                                               "overwrite exisiting backup?"))) {
        m_env.dialogs.message(Dialogs::Icon::Information, QStringLiteral("No Backup"),
                              QStringLiteral("Existing backup was not overwritten."));
        return;
    }
    // Busy only while copying: the question above needs the ordinary pointer.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const auto error = Backup::copyDatabase(mConn, target.path);
    // Restored before any message is shown, so every box gets the ordinary pointer.
    QApplication::restoreOverrideCursor();
    if (error)
        return fail(*error);
    m_env.dialogs.message(Dialogs::Icon::Information, QStringLiteral("Backup Complete"),
                          QStringLiteral("Backup was successfully written"));
}

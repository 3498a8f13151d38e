/*
 * Builds the Run Report window and runs the chosen report off the GUI thread. The controls sit at
 * fixed twips positions, and Load fills them with the call points, the call types and the enabled
 * quick picks. showEntry then shows or hides groups of controls for one report. Run gathers the
 * report, period, call type and call point into parameters and starts runOnOwnConnection on the
 * previews' thread pool; the one result comes back through m_running's resultReadyAt to
 * showResult, which hands the document to the previews or reports the error. m_awaiting blocks a
 * second run while one is outstanding and tells the destructor whether to cancel.
 */
#include "frmrunreport.h"

#include "base/clock.h"
#include "base/dialogs.h"
#include "base/threadpriority.h"
#include "controls/ui/twips.h"
#include "controls/ui/windowfont.h"
#include "reportpreviews.h"
#include "reports/reportconnection.h"
#include "reports/reportdocument.h"
#include "station/unusablesettingsreport.h"
#include "store/database.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressDialog>
#include <QPushButton>
#include <QScreen>
#include <QTimeEdit>
#include <QtConcurrent/QtConcurrentRun>

namespace {

// Runs that take longer than this show that they are still going.
constexpr int ProgressDelayMs = 1000;

// The parent widget owns each control, and the object name repeats the member's name.
template <typename Control> Control *make(const char *name, QWidget *parent)
{
    auto *control = new Control(parent);
    control->setObjectName(QLatin1String(name));
    return control;
}

QLabel *label(const char *name, const QString &text, QWidget *parent)
{
    auto *control = make<QLabel>(name, parent);
    control->setText(text);
    return control;
}

// Reads the report through a connection of its own on the calling thread: hands it over as
// soon as its statement has run, then reads its rows into the spool its preview shows
// meanwhile. A window gone before the hand-over reads nothing further.
void runOnOwnConnection(QPromise<ReportRunOutcome> &promise, const QString &path,
                        const ReportParameters &parameters, const QString &callPointText,
                        const QDateTime &printedAt)
{
    // Lowers this worker's claim on the processor before the query runs.
    ThreadPriority::yieldToCallPath();
    // The worker opens its own connection from the file path, since a Qt database connection is
    // used only on the thread that made it.
    ReportConnection connection(path);
    ReportResult result = runReportQuery(connection.connection(), parameters);
    // A failed query yields an outcome with no document; showResult reads that as a failure and
    // shows the error.
    if (!result.ok()) {
        promise.addResult(ReportRunOutcome{nullptr, result.error});
        return;
    }
    const auto document = std::make_shared<ReportDocument>(
        ReportDocument::make(parameters, result, callPointText, printedAt));
    // The document is handed over before its rows are read, so the preview can open while the
    // spool fills.
    promise.addResult(ReportRunOutcome{document, {}});
    // When the window went away before the hand-over, the spool is marked canceled before its rows
    // are filled.
    if (promise.isCanceled())
        document->rows->cancel();
    if (result.rows)
        document->rows->fill(*result.rows);
}

} // namespace

// Escape on the Run button is caught by eventFilter and closes the window.
frmRunReport::frmRunReport(const QSqlDatabase &conn, const Clock &clock, Dialogs &dialogs,
                           const SettingsStore &settings, ReportPreviews &previews, QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint),
      m_conn(conn), m_clock(clock), m_dialogs(dialogs), m_settings(settings), m_previews(previews)
{
    setObjectName(QStringLiteral("frmRunReport"));
    setWindowTitle(tr("Run Report"));
    setFont(tahoma());
    createControls();
    connect(cboDateTimeQuickPick, &QComboBox::activated, this, &frmRunReport::ApplyQuickPick);
    connect(cmdRun, &QPushButton::clicked, this, &frmRunReport::Run);
    connect(cmdClose, &QPushButton::clicked, this, &QWidget::close);
    connect(&m_running, &QFutureWatcher<ReportRunOutcome>::resultReadyAt, this,
            &frmRunReport::showResult);
    cmdRun->installEventFilter(this);
    Load();
}

// Only a run still awaiting its result is canceled; after showResult the rows belong to the
// preview and keep being read.
frmRunReport::~frmRunReport()
{
    // The rows of a report already shown are its preview's to read.
    if (m_awaiting)
        m_running.cancel();
}

void frmRunReport::createControls()
{
    lblReportName = label("lblReportName", {}, this);
    lblReportName->setFont(tahoma(12, true));
    Twips::place(lblReportName, 120, 240, 5775, 375);
    Line1 = make<QFrame>("Line1", this);
    Line1->setFrameShape(QFrame::HLine);
    Line1->setFrameShadow(QFrame::Sunken);
    Twips::place(Line1, 120, 570, 5760, 60);

    lblCallPoints = label("lblCallPoints", tr("Select a Call Point to report on"), this);
    Twips::place(lblCallPoints, 240, 840, 2895, 255);
    cboCallPoints = make<QComboBox>("cboCallPoints", this);
    Twips::place(cboCallPoints, 240, 1080, 2895, 315);
    lblDisplayCallCodes = label("lblDisplayCallCodes", tr("Display the selected Call Type"), this);
    Twips::place(lblDisplayCallCodes, 240, 1560, 2895, 255);
    cboDisplayCallCodes = make<QComboBox>("cboDisplayCallCodes", this);
    Twips::place(cboDisplayCallCodes, 240, 1800, 2895, 315);

    lblDateFrom = label("lblDateFrom", tr("From"), this);
    Twips::place(lblDateFrom, 240, 2400, 615, 255);
    dtDateFrom = make<QDateEdit>("dtDateFrom", this);
    Twips::place(dtDateFrom, 720, 2400, 1815, 375);
    lblDateTo = label("lblDateTo", tr("To"), this);
    Twips::place(lblDateTo, 2640, 2400, 615, 255);
    dtDateTo = make<QDateEdit>("dtDateTo", this);
    Twips::place(dtDateTo, 3000, 2400, 1815, 375);
    for (QDateEdit *date : {dtDateFrom, dtDateTo}) {
        date->setDisplayFormat(QStringLiteral("dd/MMM/yyyy"));
        date->setCalendarPopup(true);
    }
    dtTimeFrom = make<QTimeEdit>("dtTimeFrom", this);
    Twips::place(dtTimeFrom, 720, 2880, 1815, 375);
    dtTimeTo = make<QTimeEdit>("dtTimeTo", this);
    Twips::place(dtTimeTo, 3000, 2880, 1815, 375);
    for (QTimeEdit *time : {dtTimeFrom, dtTimeTo})
        time->setDisplayFormat(QStringLiteral("HH:mm:ss"));

    lblDateTimeQuickPick = label("lblDateTimeQuickPick", tr("Date/Time Quick Pick"), this);
    Twips::place(lblDateTimeQuickPick, 240, 3480, 3495, 255);
    cboDateTimeQuickPick = make<QComboBox>("cboDateTimeQuickPick", this);
    Twips::place(cboDateTimeQuickPick, 240, 3720, 4575, 315);

    cmdRun = make<QPushButton>("cmdRun", this);
    cmdRun->setText(tr("&Run Report"));
    Twips::place(cmdRun, 3480, 4560, 1215, 495);
    cmdClose = make<QPushButton>("cmdClose", this);
    cmdClose->setText(tr("&Close"));
    Twips::place(cmdClose, 4800, 4560, 1215, 495);

    // The window keeps a fixed size of 6210 by 5265 twips, turned into pixels for its screen, and
    // is centred in the screen's area left free of taskbars.
    setFixedSize(Twips::toPixels(QRect(0, 0, 6210, 5265), this).size());
    if (const QScreen *screen = this->screen())
        move(screen->availableGeometry().center() - rect().center());
}

// A list that fails to load is reported, and the form is still filled with what was read. The
// default period runs from the first of this month to today, 00:00:00 to 23:59:59; the first
// enabled quick pick then replaces it.
void frmRunReport::Load()
{
    m_callPoints.Init(m_conn);
    if (m_callPoints.Load() < 0)
        m_dialogs.message(Dialogs::Icon::Exclamation, {},
                          tr("The call points could not be read: ") + m_callPoints.lastError());
    m_quickPicks.Init(m_conn, m_clock);
    if (!m_quickPicks.Load())
        m_dialogs.message(Dialogs::Icon::Exclamation, {},
                          tr("The quick picks could not be read: ") + m_quickPicks.lastError());

    const QDate today = m_clock.now().date();
    dtDateFrom->setDate(QDate(today.year(), today.month(), 1));
    dtDateTo->setDate(today);
    dtTimeFrom->setTime(QTime(0, 0));
    dtTimeTo->setTime(QTime(23, 59, 59));

    // Each entry keeps its call point's number: names may be empty or shared.
    for (qint32 index = 0; index < m_callPoints.Count(); ++index) {
        const clsCallPointItem &point = m_callPoints.Items(index);
        // Shows the number for an unnamed point; the item's data always holds the number, which
        // parameters() reads.
        cboCallPoints->addItem(point.DisplayName().isEmpty() ? point.Number() : point.DisplayName(),
                               point.Number());
    }
    for (qint32 index = 0; index < m_quickPicks.Count(); ++index) {
        const clsQuickPick &pick = m_quickPicks.Items(index);
        // Only enabled picks are listed, so the combo's indexes differ from m_quickPicks';
        // ApplyQuickPick finds its pick by description.
        if (pick.Enabled())
            cboDateTimeQuickPick->addItem(pick.Description());
    }
    if (cboDateTimeQuickPick->count() > 0) {
        cboDateTimeQuickPick->setCurrentIndex(0);
        ApplyQuickPick();
    }
    for (const QString &caption : CallTypes::Captions)
        cboDisplayCallCodes->addItem(caption);
}

void frmRunReport::ApplyQuickPick()
{
    // A description not found leaves the dates and times as they are.
    const qint32 index = m_quickPicks.IndexOf(cboDateTimeQuickPick->currentText());
    if (index < 0)
        return;
    clsQuickPick &pick = m_quickPicks.Items(index);
    const QDateTime from = pick.GenerateDateTimeFrom();
    const QDateTime to = pick.GenerateDateTimeTo();
    dtDateFrom->setDate(from.date());
    dtDateTo->setDate(to.date());
    dtTimeFrom->setTime(from.time());
    dtTimeTo->setTime(to.time());
}

void frmRunReport::showEntry(const ReportEntry &entry)
{
    setDateVisible(entry.DateVisible);
    setTimeVisible(entry.TimeVisible);
    setReportName(entry.ReportName);
    setReportKey(entry.ReportKey);
    setDisplayCallPoints(entry.DisplayCallPoints);
    setDisplayQuickPicks(entry.DisplayQuickPicks);
    setDisplayCallCodes(entry.DisplayCallCodes);
}

QString frmRunReport::ReportName() const
{
    return lblReportName->text();
}

void frmRunReport::setReportName(const QString &name)
{
    lblReportName->setText(name);
}

bool frmRunReport::DisplayCallPoints() const
{
    // isHidden is used rather than isVisible, so the answer is right before the window itself is
    // shown.
    return !cboCallPoints->isHidden();
}

void frmRunReport::setDisplayCallPoints(bool visible)
{
    cboCallPoints->setVisible(visible);
    lblCallPoints->setVisible(visible);
}

bool frmRunReport::DisplayCallCodes() const
{
    return !cboDisplayCallCodes->isHidden();
}

void frmRunReport::setDisplayCallCodes(bool visible)
{
    cboDisplayCallCodes->setVisible(visible);
    lblDisplayCallCodes->setVisible(visible);
}

bool frmRunReport::DisplayQuickPicks() const
{
    return !cboDateTimeQuickPick->isHidden();
}

void frmRunReport::setDisplayQuickPicks(bool visible)
{
    cboDateTimeQuickPick->setVisible(visible);
    lblDateTimeQuickPick->setVisible(visible);
}

bool frmRunReport::DateVisible() const
{
    return !dtDateFrom->isHidden();
}

void frmRunReport::setDateVisible(bool visible)
{
    // The casts give the initializer list a single element type.
    for (QWidget *control :
         {static_cast<QWidget *>(dtDateFrom), static_cast<QWidget *>(dtDateTo),
          static_cast<QWidget *>(lblDateFrom), static_cast<QWidget *>(lblDateTo)})
        control->setVisible(visible);
    // Hiding the dates hides the times too; showing the dates leaves the times as they were.
    if (!visible)
        setTimeVisible(false);
}

bool frmRunReport::TimeVisible() const
{
    return !dtTimeFrom->isHidden();
}

void frmRunReport::setTimeVisible(bool visible)
{
    dtTimeFrom->setVisible(visible);
    dtTimeTo->setVisible(visible);
}

ReportParameters frmRunReport::parameters() const
{
    ReportParameters result;
    // An unknown key falls back to the call point list.
    result.kind = ReportCatalogue::fromKey(m_reportKey).value_or(ReportKind::CallPointList);
    result.period = {QDateTime(dtDateFrom->date(), dtTimeFrom->time()),
                     QDateTime(dtDateTo->date(), dtTimeTo->time())};
    // With nothing selected the combo gives -1, which qMax turns into the first call type.
    result.callType = CallTypeFilter(qMax(0, cboDisplayCallCodes->currentIndex()));
    // An empty call point list gives an empty number.
    result.callPointNumber = cboCallPoints->currentData().toString();
    return result;
}

void frmRunReport::Run()
{
    // Returns without a word when the key names no report or a run is still awaiting its result.
    if (!ReportCatalogue::fromKey(m_reportKey) || m_awaiting)
        return;
    m_runParameters = parameters();
    // Response settings are read only for the Response Times report.
    if (m_runParameters.kind == ReportKind::ResponseTimes)
        m_runParameters.response = readResponseSettings();
    cmdRun->setEnabled(false);
    m_awaiting = true;
    // A range of 0 to 0 shows a busy bar, and the empty cancel text leaves no cancel button. The
    // dialog appears only after a second and is deleted when the result arrives.
    auto *progress = new QProgressDialog(tr("Running the report \"%1\"...").arg(ReportName()),
                                         QString(), 0, 0, this);
    progress->setWindowTitle(tr("Run Report"));
    progress->setMinimumDuration(ProgressDelayMs);
    connect(&m_running, &QFutureWatcher<ReportRunOutcome>::resultReadyAt, progress,
            &QObject::deleteLater);
    // The call point's text and the print time are taken here on the GUI thread; the worker gets
    // copies of them and of the parameters.
    m_running.setFuture(QtConcurrent::run(&m_previews.threads(), runOnOwnConnection,
                                          Database::connectionFilePath(m_conn), m_runParameters,
                                          cboCallPoints->currentText(), m_clock.now()));
}

ResponseSettings frmRunReport::readResponseSettings()
{
    QList<UnusableSetting> unusable;
    const ResponseSettings settings = ResponseSettings::read(m_settings, &unusable);
    // Drops settings already reported from this window, so each unusable setting is shown once per
    // window.
    unusable.removeIf(
        [this](const UnusableSetting &value) { return m_saidSettings.contains(value); });
    if (!unusable.isEmpty()) {
        m_saidSettings += unusable;
        m_dialogs.message(Dialogs::Icon::Exclamation, QLatin1String(UnusableSettingsReport::Title),
                          UnusableSettingsReport::text(unusable));
    }
    return settings;
}

void frmRunReport::showResult()
{
    m_awaiting = false;
    cmdRun->setEnabled(true);
    // runOnOwnConnection adds exactly one result, so index 0 holds it.
    const ReportRunOutcome outcome = m_running.resultAt(0);
    if (!outcome.document) {
        reportFailure(outcome.error);
        return;
    }
    m_previews.show(outcome.document);
    Q_EMIT runFinished(true);
}

void frmRunReport::reportFailure(const QString &reason)
{
    m_dialogs.message(Dialogs::Icon::Exclamation, {},
                      tr("The report \"%1\" could not be produced: %2").arg(ReportName(), reason));
    Q_EMIT runFinished(false);
}

bool frmRunReport::eventFilter(QObject *watched, QEvent *event)
{
    // Escape released on the Run button closes the window; every other event goes on to the base
    // class.
    if (watched == cmdRun && event->type() == QEvent::KeyRelease &&
        static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape) {
        close();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

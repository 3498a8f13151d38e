/*
 * Drives a station's life from the viewers' thread while its engine lives on a thread of its own.
 * Every engine call goes through m_thread: run hands back the engine's result to the caller, and
 * post returns nothing. The constructor builds the engine on that thread and links its signals to
 * the state and to the notices. start() then goes through its steps in a fixed order and stops at
 * the first problem marked as ending. stop() closes only once, and the destructor removes the
 * services before it deletes the engine and drops the viewers' connection.
 */
#include "callstation.h"

#include "base/clock.h"
#include "stationengine.h"
#include "store/audit.h"
#include "store/database.h"
#include "store/databasecheck.h"
#include "store/heldwritejournal.h"

#include <QDir>
#include <QFileInfo>

namespace {

const QString InstallationTitle = QStringLiteral("Incorrect Installation");

// Defaults except debug mode, which comes from the command line, so the state carries it through
// the start steps that come before the store is read.
RuntimeSettings beforeReading(bool debugMode)
{
    RuntimeSettings settings;
    settings.DebugMode = debugMode;
    return settings;
}

// Both must hold: a missing path, a plain file and a read-only folder all count as unusable.
bool folderUsable(const QString &folder)
{
    const QFileInfo info(folder);
    return info.isDir() && info.isWritable();
}

} // namespace

// The connection name is a fixed prefix plus this object's address in hex, so two stations in one
// process never share a connection name.
CallStation::CallStation(const Environment &environment, QObject *parent)
    : QObject(parent), m_env(environment), m_lock(Database::filePath(environment.programFolder)),
      m_state(beforeReading(environment.debugMode)), m_notices(environment.clock),
      m_connectionName(QStringLiteral("Corvalo-%1").arg(quintptr(this), 0, 16))
{
    setObjectName(QStringLiteral("CallStation"));
    // These types travel in signals between the engine's thread and this one, and queued
    // connections can carry only registered types.
    qRegisterMetaType<LiveCall>();
    qRegisterMetaType<EngineHealth>();
    qRegisterMetaType<PortError>();
    qRegisterMetaType<DailyCallCounts>();
    qRegisterMetaType<RuntimeSettings>();
    qRegisterMetaType<HeldWriteJournal::Replay>();
    const StationEngine::Environment engine{environment.clock, environment.sounds, databasePath(),
                                            environment.debugMode};
    // The engine is created on the engine thread, so it belongs to that thread. `engine` is
    // captured by reference; this holds because run returns the lambda's own result.
    m_engine = m_thread.run([&engine] { return new StationEngine(engine); });
    // The state and the notices are linked here, before any start step asks the engine to do
    // anything.
    m_state.follow(*m_engine);
    putIntoWords(*m_engine);
}

CallStation::~CallStation()
{
    // The services read the station: they go first.
    m_services.clear();
    // The engine is deleted on its own thread. The viewers' connection is closed and its handle
    // replaced before removeDatabase, so no live copy still uses the name when it is removed.
    m_thread.run([this] { delete m_engine; });
    m_conn.close();
    m_conn = QSqlDatabase();
    QSqlDatabase::removeDatabase(m_connectionName);
}

// Put into words for the band of a window or the log of a station without one.
void CallStation::putIntoWords(const StationEngine &engine)
{
    // Each link joins an engine signal to a notices slot on the same subject; the notices live on
    // this thread, not on the engine's.
    StationNotices *notices = &m_notices;
    connect(&engine, &StationEngine::portLost, notices, &StationNotices::receiverLost);
    connect(&engine, &StationEngine::portBack, notices, &StationNotices::receiverBack);
    connect(&engine, &StationEngine::recordingFailed, notices, &StationNotices::recordingHeld);
    connect(&engine, &StationEngine::recordingRecovered, notices,
            &StationNotices::recordingResumed);
    connect(&engine, &StationEngine::journalReplayed, notices, &StationNotices::journalReplayed);
    connect(&engine, &StationEngine::closingWait, notices, &StationNotices::closingWait);
    connect(&engine, &StationEngine::closingWaitOver, notices, &StationNotices::closingWaitOver);
    connect(&engine, &StationEngine::diskSpaceLow, notices, &StationNotices::diskSpaceLow);
    connect(&engine, &StationEngine::diskSpaceRecovered, notices,
            &StationNotices::diskSpaceRecovered);
    connect(&engine, &StationEngine::databaseFileLost, notices, &StationNotices::databaseFileLost);
}

QString CallStation::databasePath() const
{
    return Database::filePath(m_env.programFolder);
}

CallStation::LockState CallStation::takeLock()
{
    // If tryLock fails, heldByAnother tells a live holder apart from any other failure, and the
    // two give different messages.
    if (m_lock.tryLock())
        return LockState::Taken;
    return m_lock.heldByAnother() ? LockState::HeldByAnother : LockState::Failed;
}

QList<CallStation::Problem> CallStation::installationProblems(LockState lock) const
{
    QList<Problem> problems;
    // A missing driver is reported with `ends` false, so the folder and lock checks still run
    // after it.
    if (!QSqlDatabase::isDriverAvailable(QLatin1String(Database::DriverName)))
        problems.append({Step::Installation, false, InstallationTitle,
                         QStringLiteral("Corvalo does not appear to be installed correctly. The "
                                        "Qt SQLite database driver is missing: install the "
                                        "package libqt6sql6-sqlite, or reinstall Corvalo.")});
    // The station can keep no database there; its lock fails with it, for the same reason.
    if (!folderUsable(m_env.programFolder)) {
        // If the database check recognises a read-only location, its own title and text are used;
        // otherwise the generic message names the folder.
        if (const auto readOnly = DatabaseCheck::readOnlyFolder(databasePath()))
            problems.append({Step::Installation, true, readOnly->title, readOnly->text});
        else
            problems.append(
                {Step::Installation, true, InstallationTitle,
                 QStringLiteral("Corvalo does not appear to be installed correctly. The "
                                "program folder %1 is missing or not writable: Corvalo "
                                "keeps its database there.")
                     .arg(QDir::toNativeSeparators(m_env.programFolder))});
        // This returns before the lock check: with no usable folder the lock fails for the same
        // reason, and a second problem would only repeat it.
        return problems;
    }
    // Without its lock beside the database a station could run twice on it.
    if (lock != LockState::Taken)
        problems.append(
            {Step::Lock, true, QString(),
             lock == LockState::HeldByAnother
                 ? tr("Another Corvalo station is running on the database %1 (it holds the "
                      "lock file %2); this one ends.")
                       .arg(QDir::toNativeSeparators(databasePath()),
                            QDir::toNativeSeparators(m_lock.path()))
                 : tr("Corvalo cannot take its lock file %1, which keeps a second "
                      "station off the same database (%2).")
                       .arg(QDir::toNativeSeparators(m_lock.path()), m_lock.errorString())});
    return problems;
}

bool CallStation::lockHeldByAnother() const
{
    return m_lock.heldByAnother();
}

void CallStation::readSettings()
{
    // The engine reads the store on its thread and returns both the values and the ones it could
    // not use; the state takes the values for the viewers' thread.
    const auto read = m_thread.run([this] { return m_engine->readSettings(); });
    m_state.takeSettings(read.values);
    m_unusableOperating = read.unusable;
    // The services read theirs again when applied.
    m_store.forgetUnusableValues();
}

QList<CallStation::Problem> CallStation::openDatabase()
{
    const QList<Problem> problems = m_thread.run([this] { return m_engine->openDatabase(); });
    // The database counts as opened when no problem ends the start. Only then is the viewers' own
    // connection added under this station's name, so a failed open leaves m_conn invalid.
    const bool opened = std::none_of(problems.begin(), problems.end(),
                                     [](const Problem &problem) { return problem.ends; });
    if (opened) {
        m_conn = QSqlDatabase::addDatabase(QLatin1String(Database::DriverName), m_connectionName);
        Database::OpenDatabaseConnection(m_conn, databasePath());
    }
    return problems;
}

std::optional<PortError> CallStation::openPort()
{
    return m_thread.run([this] { return m_engine->openPort(); });
}

QList<CallStation::Problem> CallStation::openReceiver()
{
    const auto error = openPort();
    if (!error)
        return {};
    // An error gives two problems, neither of which ends the start: the port's own message, then a
    // generic one with the configured port number (port 3 gives "Could not open Port 3").
    return {{Step::Port, false, error->title(), error->text()},
            {Step::Port, false, QStringLiteral("Port Error"),
             QStringLiteral("Could not open Port %1").arg(settings().Port)}};
}

void CallStation::closeReceiver()
{
    // The port is closed on the engine thread first; then the device the configured port maps to
    // is audited and announced.
    m_thread.run([this] { m_engine->closePort(); });
    const QString device = m_store.serialDevice(settings().Port);
    audit(AuditEntry::ofDevice(QStringLiteral("Receiver stopped for upload"), device));
    m_notices.receiverLent(device);
}

void CallStation::reopenReceiver()
{
    // A port that does not open is the receiver's outage: said and retried as such.
    if (openPort())
        return;
    // Only a successful reopen is audited and announced here.
    const QString device = m_store.serialDevice(settings().Port);
    audit(AuditEntry::ofDevice(QStringLiteral("Receiver reopened after upload"), device));
    m_notices.receiverReturned(device);
}

void CallStation::addService(std::unique_ptr<StationService> service)
{
    // The service starts with no refusal recorded. A first apply that succeeds therefore says
    // nothing, and only a refusal, or a later recovery from one, is announced.
    m_services.push_back({std::move(service), std::nullopt});
}

void CallStation::applyServices()
{
    for (Service &running : m_services) {
        const QString name = running.service->name();
        const std::optional<QString> refusal = running.service->apply(m_store);
        // Only changes are reported. For example, refusal A, then A again, then no refusal: the
        // first is noticed and audited, the second is skipped, and the third is announced as
        // running.
        if (refusal == running.refusal)
            continue;
        running.refusal = refusal;
        if (!refusal) {
            m_notices.serviceRunning(name);
            continue;
        }
        m_notices.serviceRefused(name, *refusal);
        audit(AuditEntry::of(name + QStringLiteral(" off"), *refusal));
    }
}

QList<ServiceHealth> CallStation::servicesHealth() const
{
    QList<ServiceHealth> health;
    // Services that report nothing are left out, so the list can be shorter than m_services.
    for (const Service &running : m_services)
        if (auto told = running.service->health())
            health.append(std::move(*told));
    return health;
}

void CallStation::serviceNews(const QString &service, StationNotice::Level level,
                              const QString &text, const QString &auditAction)
{
    // Only informational news with text counts as good and is shown for the set time; warnings,
    // errors and empty texts are passed zero seconds.
    const bool good = level == StationNotice::Level::Info && !text.isEmpty();
    m_notices.serviceNews(service, level, text,
                          good ? StationNotices::GoodNewsShownFor : std::chrono::seconds(0));
    // An empty audit action writes nothing to the log.
    if (!auditAction.isEmpty())
        audit(auditAction);
}

QList<UnusableSetting> CallStation::reportUnusableSettings()
{
    // The operating settings as the engine read them, then those the services read here.
    QList<UnusableSetting> unusable = m_unusableOperating;
    // The engine's values come first, then the store's values not already present, in their order,
    // with no duplicates.
    for (const UnusableSetting &value : m_store.unusableValues())
        if (!unusable.contains(value))
            unusable.append(value);
    // The report remembers what it has already said, so each unusable value is audited and noticed
    // only once across calls.
    const QList<UnusableSetting> news = m_unusableReport.news(unusable);
    for (const UnusableSetting &value : news)
        audit(UnusableSettingsReport::auditText(value));
    if (!news.isEmpty())
        m_notices.unusableSettings(news);
    return news;
}

CallStation::StartOutcome CallStation::start(const StartHooks &hooks)
{
    StartOutcome outcome;
    QList<Problem> &problems = outcome.problems;
    // Only the last problem is checked: each step that can end the start adds its ending problem
    // last, and this check runs right after that step.
    const auto ended = [&problems] { return !problems.isEmpty() && problems.last().ends; };
    problems = installationProblems(takeLock());
    // A false from beforeSettings ends the start with whatever non-ending problems were found;
    // m_running stays false.
    if (ended() || (hooks.beforeSettings && !hooks.beforeSettings()))
        return outcome;
    readSettings();
    if (hooks.afterSettings)
        hooks.afterSettings();
    problems += openDatabase();
    if (ended())
        return outcome;
    // The queue starts after the database has opened and before the receiver is opened.
    m_thread.run([this] { m_engine->startQueue(); });
    // Receiver problems never end the start, so a station whose port is down still runs.
    problems += openReceiver();
    audit(QStringLiteral("Started Corvalo"));
    m_running = true;
    // After the start is recorded, a batch at a time between the receiver's messages.
    m_thread.run([this] { m_engine->replayHeldWrites(); });
    applyServices();
    outcome.unusable = reportUnusableSettings();
    return outcome;
}

void CallStation::stop(const QString &closingAction)
{
    // One close, however often it is asked for: a request handled while the close goes on (a
    // second stop signal) waits for the same close.
    if (!m_closing) {
        // Nothing is served of a station that stops; its viewers hear how closing goes.
        for (const Service &running : m_services)
            running.service->stop();
        // The close is a job on the engine thread that finishes only when the engine emits closed.
        // The single-shot connection calls `over` once and then disconnects itself.
        m_closing = m_thread.start([this, closingAction](const EngineThread::JobEnd &over) {
            connect(m_engine, &StationEngine::closed, m_engine, over, Qt::SingleShotConnection);
            m_engine->stop(closingAction);
        });
    }
    // The first caller and every later one wait on the same job.
    EngineThread::waitFor(*m_closing);
    m_running = false;
}

void CallStation::audit(const QString &action)
{
    // `action` is used by reference inside the job; feed, by contrast, copies its text into the
    // posted job.
    m_thread.run([this, &action] { m_engine->audit(action); });
}

void CallStation::feed(const QString &text)
{
    m_thread.post([this, text] { m_engine->feed(text); });
}

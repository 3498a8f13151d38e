#include "callstation.h"

#include "base/clock.h"
#include "stationengine.h"
#include "store/audit.h"
#include "store/database.h"
#include "store/databasecheck.h"

#include <QDir>
#include <QFileInfo>

namespace {

const QString InstallationTitle = QStringLiteral("Incorrect Installation");

bool folderUsable(const QString &folder)
{
    const QFileInfo info(folder);
    return info.isDir() && info.isWritable();
}

} // namespace

CallStation::CallStation(const Environment &environment, QObject *parent)
    : QObject(parent), m_env(environment), m_lock(Database::filePath(environment.programFolder)),
      m_notices(environment.clock),
      m_connectionName(QStringLiteral("Corvalo-%1").arg(quintptr(this), 0, 16))
{
    setObjectName(QStringLiteral("CallStation"));
    qRegisterMetaType<LiveCall>();
    qRegisterMetaType<EngineHealth>();
    qRegisterMetaType<PortError>();
    qRegisterMetaType<DailyCallCounts>();
    qRegisterMetaType<RuntimeSettings>();
    qRegisterMetaType<HeldWriteJournal::Replay>();
    const StationEngine::Environment engine{environment.clock, environment.sounds, databasePath()};
    m_engine = m_thread.run([&engine] { return new StationEngine(engine); });
    follow(*m_engine);
}

CallStation::~CallStation()
{
    // The services read the station: they go first.
    m_services.clear();
    m_thread.run([this] { delete m_engine; });
    m_conn.close();
    m_conn = QSqlDatabase();
    QSqlDatabase::removeDatabase(m_connectionName);
}

// What the engine tells crosses to this thread queued, in the order it was told.
void CallStation::follow(const StationEngine &engine)
{
    constexpr auto queued = Qt::QueuedConnection;
    connect(&engine, &StationEngine::callAdded, &m_calls, &LiveCalls::add, queued);
    connect(&engine, &StationEngine::callEnded, &m_calls, &LiveCalls::end, queued);
    connect(&engine, &StationEngine::callRemoved, &m_calls, &LiveCalls::remove, queued);
    connect(&engine, &StationEngine::settingsRead, &m_calls, &LiveCalls::takeSettings, queued);
    connect(&engine, &StationEngine::countsChanged, &m_calls, &LiveCalls::takeCounts, queued);
    connect(&engine, &StationEngine::lateCountChanged, &m_calls, &LiveCalls::takeLateCount, queued);
    connect(&engine, &StationEngine::thresholdPassed, &m_calls, &LiveCalls::passThreshold, queued);
    connect(&engine, &StationEngine::healthChanged, &m_calls, &LiveCalls::takeHealth, queued);
    connect(&engine, &StationEngine::messageReceived, &m_calls, &LiveCalls::messageReceived,
            queued);

    connect(&engine, &StationEngine::callsChanged, this, &CallStation::callsChanged, queued);
    connect(&engine, &StationEngine::callIn, this, &CallStation::callIn, queued);
    connect(&engine, &StationEngine::received, this, &CallStation::received, queued);
    connect(&engine, &StationEngine::fragmentDropped, this, &CallStation::fragmentDropped, queued);
    connect(&engine, &StationEngine::polledWhileClosed, this, &CallStation::polledWhileClosed,
            queued);
    connect(&engine, &StationEngine::cleanedUp, this, &CallStation::cleanedUp, queued);
    connect(&engine, &StationEngine::portLost, this, &CallStation::portLost, queued);
    connect(&engine, &StationEngine::portBack, this, &CallStation::portBack, queued);
    connect(&engine, &StationEngine::recordingFailed, this, &CallStation::recordingFailed, queued);
    connect(&engine, &StationEngine::recordingRecovered, this, &CallStation::recordingRecovered,
            queued);
    connect(&engine, &StationEngine::countsChanged, this, &CallStation::countsChanged, queued);
    connect(&engine, &StationEngine::diskSpaceLow, this, &CallStation::diskSpaceLow, queued);
    connect(&engine, &StationEngine::diskSpaceRecovered, this, &CallStation::diskSpaceRecovered,
            queued);
    connect(&engine, &StationEngine::databaseFileLost, this, &CallStation::databaseFileLost,
            queued);
    connect(&engine, &StationEngine::journalReplayed, this, &CallStation::journalReplayed, queued);
    connect(&engine, &StationEngine::closingWait, this, &CallStation::closingWait, queued);
    connect(&engine, &StationEngine::closingWaitOver, this, &CallStation::closingWaitOver, queued);
    connect(&engine, &StationEngine::escalated, this, &CallStation::escalated, queued);

    // Put into words for the band of a window or the log of a station without one.
    connect(this, &CallStation::portLost, &m_notices, &StationNotices::receiverLost);
    connect(this, &CallStation::portBack, &m_notices, &StationNotices::receiverBack);
    connect(this, &CallStation::recordingFailed, &m_notices, &StationNotices::recordingHeld);
    connect(this, &CallStation::recordingRecovered, &m_notices, &StationNotices::recordingResumed);
    connect(this, &CallStation::journalReplayed, &m_notices, &StationNotices::journalReplayed);
    connect(this, &CallStation::closingWait, &m_notices, &StationNotices::closingWait);
    connect(this, &CallStation::closingWaitOver, &m_notices, &StationNotices::closingWaitOver);
    connect(this, &CallStation::diskSpaceLow, &m_notices, &StationNotices::diskSpaceLow);
    connect(this, &CallStation::diskSpaceRecovered, &m_notices,
            &StationNotices::diskSpaceRecovered);
    connect(this, &CallStation::databaseFileLost, &m_notices, &StationNotices::databaseFileLost);
}

QString CallStation::databasePath() const
{
    return Database::filePath(m_env.programFolder);
}

CallStation::LockState CallStation::takeLock()
{
    if (m_lock.tryLock())
        return LockState::Taken;
    return m_lock.heldByAnother() ? LockState::HeldByAnother : LockState::Failed;
}

QList<CallStation::Problem> CallStation::installationProblems(LockState lock) const
{
    QList<Problem> problems;
    if (!QSqlDatabase::isDriverAvailable(QLatin1String(Database::DriverName)))
        problems.append({Step::Installation, false, InstallationTitle,
                         QStringLiteral("Corvalo does not appear to be installed correctly. The "
                                        "Qt SQLite database driver is missing: install the "
                                        "package libqt6sql6-sqlite, or reinstall Corvalo.")});
    // The station can keep no database there; its lock fails with it, for the same reason.
    if (!folderUsable(m_env.programFolder)) {
        if (const auto readOnly = DatabaseCheck::readOnlyFolder(databasePath()))
            problems.append({Step::Installation, true, readOnly->title, readOnly->text});
        else
            problems.append(
                {Step::Installation, true, InstallationTitle,
                 QStringLiteral("Corvalo does not appear to be installed correctly. The "
                                "program folder %1 is missing or not writable: Corvalo "
                                "keeps its database there.")
                     .arg(QDir::toNativeSeparators(m_env.programFolder))});
        return problems;
    }
    // Without its lock beside the database a station could run twice on it.
    if (lock != LockState::Taken)
        problems.append(
            {Step::Lock, true, QString(),
             lock == LockState::HeldByAnother
                 ? lockHeldText()
                 : tr("Corvalo cannot take its lock file %1, which keeps a second "
                      "station off the same database (%2).")
                       .arg(QDir::toNativeSeparators(m_lock.path()), m_lock.errorString())});
    return problems;
}

QString CallStation::lockHeldText() const
{
    return tr("Another Corvalo station is running on the database %1 (it holds the lock file "
              "%2); this one ends.")
        .arg(QDir::toNativeSeparators(databasePath()), QDir::toNativeSeparators(m_lock.path()));
}

void CallStation::readSettings()
{
    const RuntimeSettings engine = m_thread.run([this] { return m_engine->readSettings(); });
    // Read here too, for what the viewers and the services use: the same file, the same values,
    // and the values it cannot use noted for the report.
    const bool debugMode = m_settings.DebugMode;
    m_store.read(m_settings);
    m_settings.DebugMode = debugMode;
    m_calls.takeSettings(engine);
}

QList<CallStation::Problem> CallStation::openDatabase()
{
    const QList<Problem> problems = m_thread.run([this] { return m_engine->openDatabase(); });
    const bool opened = std::none_of(problems.begin(), problems.end(),
                                     [](const Problem &problem) { return problem.ends; });
    if (opened) {
        m_conn = QSqlDatabase::addDatabase(QLatin1String(Database::DriverName), m_connectionName);
        Database::OpenDatabaseConnection(m_conn, databasePath());
    }
    return problems;
}

void CallStation::replayHeldWrites()
{
    m_thread.run([this] { m_engine->replayHeldWrites(); });
}

void CallStation::startQueue()
{
    m_thread.run([this] { m_engine->startQueue(); });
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
    return {{Step::Port, false, error->title(), error->text()},
            {Step::Port, false, QStringLiteral("Port Error"),
             QStringLiteral("Could not open Port %1").arg(m_settings.Port)}};
}

void CallStation::closeReceiver()
{
    m_thread.run([this] { m_engine->closePort(); });
    const QString device = m_store.serialDevice(m_settings.Port);
    audit(AuditEntry::ofDevice(QStringLiteral("Receiver stopped for upload"), device));
    m_notices.receiverLent(device);
}

void CallStation::reopenReceiver()
{
    // A port that does not open is the receiver's outage: said and retried as such.
    if (openPort())
        return;
    const QString device = m_store.serialDevice(m_settings.Port);
    audit(AuditEntry::ofDevice(QStringLiteral("Receiver reopened after upload"), device));
    m_notices.receiverReturned(device);
}

void CallStation::recordStart()
{
    audit(QStringLiteral("Started Corvalo"));
    m_running = true;
}

void CallStation::addService(std::unique_ptr<StationService> service)
{
    m_services.push_back({std::move(service), std::nullopt});
}

void CallStation::applyServices()
{
    for (Service &running : m_services) {
        const QString name = running.service->name();
        const std::optional<QString> refusal = running.service->apply(m_store);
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

void CallStation::serviceNews(const QString &service, StationNotice::Level level,
                              const QString &text, const QString &auditAction)
{
    const bool good = level == StationNotice::Level::Info && !text.isEmpty();
    m_notices.serviceNews(service, level, text,
                          good ? StationNotices::GoodNewsShownFor : std::chrono::seconds(0));
    if (!auditAction.isEmpty())
        audit(auditAction);
}

QList<UnusableSetting> CallStation::reportUnusableSettings()
{
    const QList<UnusableSetting> news = m_unusableReport.news(m_store.unusableValues());
    for (const UnusableSetting &value : news)
        audit(UnusableSettingsReport::auditText(value));
    if (!news.isEmpty())
        m_notices.unusableSettings(news);
    return news;
}

QList<CallStation::Problem> CallStation::start()
{
    QList<Problem> problems = installationProblems(takeLock());
    if (!problems.isEmpty() && problems.last().ends)
        return problems;
    readSettings();
    problems += openDatabase();
    if (!problems.isEmpty() && problems.last().ends)
        return problems;
    startQueue();
    problems += openReceiver();
    recordStart();
    replayHeldWrites();
    applyServices();
    reportUnusableSettings();
    return problems;
}

void CallStation::stop(const QString &closingAction)
{
    // One close, however often it is asked for: a request handled while the close goes on (a
    // second stop signal) waits for the same close.
    if (!m_closing) {
        // Nothing is served of a station that stops; its viewers hear how closing goes.
        for (const Service &running : m_services)
            running.service->stop();
        m_closing = m_thread.start([this, closingAction](const EngineThread::JobEnd &over) {
            connect(m_engine, &StationEngine::closed, m_engine, over, Qt::SingleShotConnection);
            m_engine->stop(closingAction);
        });
    }
    EngineThread::waitFor(*m_closing);
    m_running = false;
}

void CallStation::audit(const QString &action)
{
    m_thread.run([this, &action] { m_engine->audit(action); });
}

void CallStation::feed(const QString &text)
{
    m_thread.post([this, text] { m_engine->feed(text); });
}

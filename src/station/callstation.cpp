#include "callstation.h"

#include "base/clock.h"
#include "base/timerinterval.h"
#include "intake/closingwrites.h"
#include "intake/clsqueueitems.h"
#include "store/audit.h"
#include "store/database.h"
#include "store/databasecheck.h"
#include "unusablesettingsreport.h"

#include <QDir>
#include <QFileInfo>

namespace {

const QString InstallationTitle = QStringLiteral("Incorrect Installation");

bool haveDatabaseDriver()
{
    return QSqlDatabase::isDriverAvailable(QLatin1String(Database::DriverName));
}

bool folderUsable(const QString &folder)
{
    const QFileInfo info(folder);
    return info.isDir() && info.isWritable();
}

} // namespace

CallStation::CallStation(const Environment &environment, QObject *parent)
    : QObject(parent), m_env(environment), m_lock(Database::filePath(environment.programFolder)),
      m_connectionName(QStringLiteral("Corvalo-%1").arg(quintptr(this), 0, 16)),
      m_queue(std::make_unique<clsQueueItems>(m_settings, environment.clock, environment.sounds)),
      m_waiting(std::make_unique<WaitingAlarms>(*m_queue, m_settings, environment.clock,
                                                environment.sounds)),
      m_counter(environment.clock), m_notices(environment.clock)
{
    setObjectName(QStringLiteral("CallStation"));
    timTimeout.setObjectName(QStringLiteral("timTimeout"));
    timCleanQueue.setObjectName(QStringLiteral("timCleanQueue"));

    connect(m_queue.get(), &clsQueueItems::Changed, this, &CallStation::callsChanged);
    connect(m_queue.get(), &clsQueueItems::CallIn, this, &CallStation::callIn);
    connect(&m_port, &ReceiverPort::messagesArrived, m_queue.get(),
            &clsQueueItems::ProcessCallPoint);
    // Outages of the receiver are in the audit log, with or without a window.
    connect(&m_port, &ReceiverPort::connectionLost, this, [this](const ReceiverPort::Error &error) {
        const QString device = m_port.line().device;
        WriteAudit(m_conn, QStringLiteral("Receiver port lost: ") + device, m_env.clock.now());
        Q_EMIT portLost(device, error);
    });
    connect(&m_port, &ReceiverPort::connectionRestored, this, [this] {
        const QString device = m_port.line().device;
        WriteAudit(m_conn, QStringLiteral("Receiver port back: ") + device, m_env.clock.now());
        Q_EMIT portBack(device);
    });
    connect(&recorder(), &CallRecorder::recordingFailed, this, &CallStation::recordingFailed);
    connect(&recorder(), &CallRecorder::recordingResumed, this, &CallStation::recordingRecovered);
    // Put into words for the band of a window or the log of a station without one.
    connect(this, &CallStation::portLost, &m_notices, &StationNotices::receiverLost);
    connect(this, &CallStation::portBack, &m_notices, &StationNotices::receiverBack);
    connect(this, &CallStation::recordingFailed, &m_notices, &StationNotices::recordingHeld);
    connect(this, &CallStation::recordingRecovered, &m_notices, &StationNotices::recordingResumed);
    connect(this, &CallStation::journalReplayed, &m_notices, &StationNotices::journalReplayed);
    connect(this, &CallStation::closingWait, &m_notices, &StationNotices::closingWait);

    connect(&timTimeout, &QTimer::timeout, &m_port, &ReceiverPort::PollPort);
    connect(&timCleanQueue, &QTimer::timeout, this, [this] {
        m_queue->ScanTimeout();
        Q_EMIT cleanedUp();
    });
    // Counts are of finished calls: an end, or ends written late, changes them.
    connect(m_queue.get(), &clsQueueItems::CallEnded, &m_counter, &DailyCounter::recount);
    connect(&recorder(), &CallRecorder::recordingResumed, &m_counter, &DailyCounter::recount);
    connect(&m_counter, &DailyCounter::changed, this, &CallStation::countsChanged);
}

CallStation::~CallStation()
{
    // The services read the station: they go first.
    m_services.clear();
    m_port.close();
    m_waiting.reset();
    m_queue.reset();
    m_conn.close();
    m_conn = QSqlDatabase();
    QSqlDatabase::removeDatabase(m_connectionName);
}

CallRecorder &CallStation::recorder()
{
    return m_queue->recorder();
}

const CallRecorder &CallStation::recorder() const
{
    return m_queue->recorder();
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
    if (!haveDatabaseDriver())
        problems.append({Step::Installation, false, InstallationTitle,
                         QStringLiteral("Corvalo does not appear to be installed correctly. The "
                                        "Qt SQLite database driver is missing: install the "
                                        "package libqt6sql6-sqlite, or reinstall Corvalo.")});
    const bool usable = folderUsable(m_env.programFolder);
    if (!usable)
        problems.append({Step::Installation, false, InstallationTitle,
                         QStringLiteral("Corvalo does not appear to be installed correctly. The "
                                        "program folder %1 is missing or not writable: Corvalo "
                                        "keeps its database there.")
                             .arg(QDir::toNativeSeparators(m_env.programFolder))});
    // Without its lock beside the database a station could run twice on it.
    if (lock != LockState::Taken) {
        const QString text = lock == LockState::HeldByAnother
                                 ? lockHeldText()
                                 : tr("Corvalo cannot take its lock file %1, which keeps a "
                                      "second station off the same database.")
                                       .arg(QDir::toNativeSeparators(m_lock.path()));
        problems.append({Step::Lock, true, QString(), usable ? text : QString()});
    }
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
    m_store.read(m_settings);
    applyTimerIntervals();
}

QList<CallStation::Problem> CallStation::openDatabase()
{
    if (!haveDatabaseDriver())
        return {{Step::Database, true, QStringLiteral("MDAC 2.5 Required"),
                 QStringLiteral("MDAC 2.5 is required to run this application. Here that is the "
                                "Qt SQLite database driver: install the package "
                                "libqt6sql6-sqlite.")}};
    m_conn = QSqlDatabase::addDatabase(QLatin1String(Database::DriverName), m_connectionName);
    const QString path = databasePath();
    // A file that is no working database is refused before anything is written to it; a
    // missing one is told when it is opened.
    if (QFileInfo::exists(path)) {
        if (const auto problem = DatabaseCheck::problem(path))
            return {{Step::Database, true, QLatin1String(DatabaseCheck::RefusalTitle),
                     DatabaseCheck::refusal(path, *problem)}};
    }
    if (!Database::OpenDatabaseConnection(m_conn, path))
        return {{Step::Database, true, QLatin1String(Database::CannotFindTitle),
                 QLatin1String(Database::CannotFindText)}};
    const Database::SchemaUpgrade upgrade = Database::UpdateDatabaseSchema(m_conn);
    if (upgrade.outcome != Database::SchemaUpgrade::Outcome::Current)
        return {{Step::Schema, false, QString(), upgrade.message()}};
    return {};
}

void CallStation::replayHeldWrites()
{
    HeldWriteJournal journal(databasePath());
    if (journal.exists())
        Q_EMIT journalReplayed(journal.path(), journal.replay(m_conn, m_env.clock.now()));
}

void CallStation::startQueue()
{
    m_queue->Init(m_conn, m_settings.AutoRemoveCall);
    m_waiting->start();
    m_counter.start(m_conn);
}

std::optional<ReceiverPort::Error> CallStation::openPort()
{
    return m_port.TestAndOpenPort(m_store.receiverLine(m_settings.Port));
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

void CallStation::recordStart()
{
    WriteAudit(m_conn, QStringLiteral("Started Corvalo"), m_env.clock.now());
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
        WriteAudit(m_conn, QStringLiteral("%1 off: %2").arg(name, *refusal), m_env.clock.now());
    }
}

void CallStation::serviceNews(const QString &service, StationNotice::Level level,
                              const QString &text, const QString &auditAction)
{
    const bool good = level == StationNotice::Level::Info && !text.isEmpty();
    m_notices.serviceNews(service, level, text,
                          good ? StationNotices::GoodNewsShownFor : std::chrono::seconds(0));
    if (!auditAction.isEmpty())
        WriteAudit(m_conn, auditAction, m_env.clock.now());
}

QList<UnusableSetting> CallStation::reportUnusableSettings()
{
    const QList<UnusableSetting> news =
        m_unusableReport.news(m_store.unusableValues(), m_conn, m_env.clock);
    if (!news.isEmpty())
        m_notices.unusableSettings(news);
    return news;
}

QList<CallStation::Problem> CallStation::start()
{
    const LockState lock = takeLock();
    QList<Problem> problems = installationProblems(lock);
    if (lock != LockState::Taken)
        return problems;
    readSettings();
    problems += openDatabase();
    if (!problems.isEmpty() && problems.last().ends)
        return problems;
    replayHeldWrites();
    startQueue();
    problems += openReceiver();
    recordStart();
    applyServices();
    reportUnusableSettings();
    return problems;
}

void CallStation::stop(const QString &closingAction)
{
    // No call comes in after the closing entry, and nothing is served of a station stopped.
    m_port.close();
    for (const Service &running : m_services)
        running.service->stop();
    ClosingWrites closing(recorder(), m_conn, databasePath());
    connect(&closing, &ClosingWrites::waiting, this, &CallStation::closingWait);
    const ClosingWrites::Outcome outcome = closing.finish(closingAction, m_env.clock.now());
    if (!outcome.error.isEmpty())
        qWarning("Corvalo: %lld held writes are lost, the journal could not be written: %s",
                 qlonglong(outcome.journaled), qPrintable(outcome.error));
    else if (outcome.journaled > 0)
        qInfo("Corvalo: %lld held writes kept for the next start", qlonglong(outcome.journaled));
    m_running = false;
}

void CallStation::applyTimerIntervals()
{
    startOrStop(timTimeout, RuntimeSettings::PollInterval);
    startOrStop(timCleanQueue, m_settings.cleanQueueInterval());
}

/*
 * Runs the call path on a database connection of its own, named after the engine's address. The
 * constructor wires everything: the receiver port's messages go straight into the queue, and the
 * queue's changes go out as value signals. Changes from the port, the recorder and the storage
 * watch become audit entries and a fresh health report from tellHealth. Callers follow an order:
 * readSettings and openDatabase fill m_settings and m_conn, which startQueue and openPort then
 * use. stop closes the receiver, drops any unfinished replay and hands the rest to the closing
 * writes, whose end emits closed().
 */
#include "stationengine.h"

#include "base/clock.h"
#include "base/systemlog.h"
#include "base/timerinterval.h"
#include "intake/closingwrites.h"
#include "intake/clsqueueitems.h"
#include "store/audit.h"
#include "store/database.h"
#include "store/databasecheck.h"
#include "store/heldwritefile.h"

#include <QDir>
#include <QFileInfo>

namespace {

// Closed, and any value the switch does not name, fall through to the Closed report.
EngineHealth::Receiver receiverOf(ReceiverPort::State state)
{
    switch (state) {
    case ReceiverPort::State::Open:
        return EngineHealth::Receiver::Open;
    case ReceiverPort::State::Lost:
        return EngineHealth::Receiver::Lost;
    case ReceiverPort::State::Closed:
        break;
    }
    return EngineHealth::Receiver::Closed;
}

} // namespace

// The initialisers depend on declaration order: m_queue takes m_settings, m_waiting takes
// *m_queue, and m_closing reaches the recorder through m_queue, so each must already be built. The
// hex address in the connection name keeps two engines in one process on separate QSqlDatabase
// connections.
StationEngine::StationEngine(const Environment &environment, QObject *parent)
    : QObject(parent), m_env(environment),
      m_connectionName(QStringLiteral("Corvalo-engine-%1").arg(quintptr(this), 0, 16)),
      m_queue(std::make_unique<clsQueueItems>(m_settings, environment.clock, environment.sounds)),
      m_waiting(std::make_unique<WaitingAlarms>(*m_queue, m_settings, environment.clock,
                                                environment.sounds)),
      m_counter(environment.clock), m_closing(recorder(), m_conn, environment.databasePath)
{
    setObjectName(QStringLiteral("StationEngine"));
    timTimeout.setObjectName(QStringLiteral("timTimeout"));
    timCleanQueue.setObjectName(QStringLiteral("timCleanQueue"));
    timStorage.setObjectName(QStringLiteral("timStorage"));
    // Idle time only: each message read comes before the next batch.
    timReplay.setObjectName(QStringLiteral("timReplay"));
    // Each timeout handles one batch of the front journal, so the timer keeps firing until
    // replayNextBatch empties the deque and stops it.
    timReplay.setInterval(0);
    connect(&timReplay, &QTimer::timeout, this, &StationEngine::replayNextBatch);
    // Only started by startQueue, so no disk check runs before the queue does.
    timStorage.setInterval(StorageCheckInterval);
    connect(&timStorage, &QTimer::timeout, this, &StationEngine::checkStorage);
    // The audit entry goes through the recorder, so it is held like any call while the database
    // refuses writes.
    connect(&m_storage, &StorageWatch::spaceLow, this, [this](qint64 freeMB) {
        audit(QStringLiteral("Low disk space: %1 MB free").arg(freeMB));
        tellHealth();
        Q_EMIT diskSpaceLow(freeMB, m_storage.thresholdMB());
    });
    connect(&m_storage, &StorageWatch::spaceRecovered, this, [this](qint64 freeMB) {
        audit(QStringLiteral("Disk space recovered: %1 MB free").arg(freeMB));
        tellHealth();
        Q_EMIT diskSpaceRecovered(freeMB);
    });

    connect(m_queue.get(), &clsQueueItems::Changed, this, [this] {
        // Held writes grow with each call while the database refuses them.
        if (recorder().pendingWrites() > 0)
            tellHealth();
        Q_EMIT callsChanged();
    });
    connect(m_queue.get(), &clsQueueItems::CallIn, this, &StationEngine::callIn);
    // Each change of the queue, as values that can cross to the viewers' thread.
    connect(m_queue.get(), &clsQueueItems::CallAdded, this,
            [this](CallPointCodeType type, qint32 index) {
                // The viewers get a LiveCall built from the queue's item, not the item itself,
                // which stays with the queue on this thread.
                Q_EMIT callAdded(type, index, LiveCall::of(m_queue->Items(type, index)));
            });
    connect(m_queue.get(), &clsQueueItems::CallEnded, this,
            [this](CallPointCodeType type, qint32 index) {
                Q_EMIT callEnded(type, index, m_queue->Items(type, index).CallEnd);
            });
    connect(m_queue.get(), &clsQueueItems::CallRemoved, this, &StationEngine::callRemoved);

    // Parsed messages go to the queue directly. The raw text is relayed twice: once for the debug
    // console and once to restart the age of the last message.
    connect(&m_port, &ReceiverPort::messagesArrived, m_queue.get(),
            &clsQueueItems::ProcessCallPoint);
    connect(&m_port, &ReceiverPort::received, this, &StationEngine::received);
    connect(&m_port, &ReceiverPort::received, this, &StationEngine::messageReceived);
    connect(&m_port, &ReceiverPort::fragmentDropped, this, &StationEngine::fragmentDropped);
    connect(&m_port, &ReceiverPort::polledWhileClosed, this, &StationEngine::polledWhileClosed);
    // Outages of the receiver are in the audit log, with or without a window.
    connect(&m_port, &ReceiverPort::connectionLost, this, [this](const ReceiverPort::Error &error) {
        // The device is read from the port's line when the signal arrives, so it names the line
        // currently in use.
        const QString device = m_port.line().device;
        audit(AuditEntry::ofDevice(QStringLiteral("Receiver port lost"), device));
        tellHealth();
        Q_EMIT portLost(device, error);
    });
    connect(&m_port, &ReceiverPort::connectionRestored, this, [this] {
        const QString device = m_port.line().device;
        audit(AuditEntry::ofDevice(QStringLiteral("Receiver port back"), device));
        tellHealth();
        Q_EMIT portBack(device);
    });
    connect(&recorder(), &CallRecorder::recordingFailed, this, [this](const QString &error) {
        // checkStorage runs first so that a deleted or replaced file sets m_fileLost. In that case
        // the databaseFileLost notice has already said it, and the write error is not sent as
        // well.
        checkStorage();
        tellHealth();
        if (!m_fileLost)
            Q_EMIT recordingFailed(error);
    });
    connect(&recorder(), &CallRecorder::written, this, &StationEngine::recordsWritten);
    connect(&recorder(), &CallRecorder::recordingResumed, this, [this] {
        tellHealth();
        Q_EMIT recordingRecovered();
    });

    // A const reference is enough here: the engine only listens to the alarms, and they run on
    // m_queue's calls.
    const WaitingAlarms &alarms = *m_waiting;
    connect(&alarms, &WaitingAlarms::lateCountChanged, this, &StationEngine::lateCountChanged);
    connect(&alarms, &WaitingAlarms::thresholdPassed, this, &StationEngine::thresholdPassed);
    connect(&alarms, &WaitingAlarms::escalated, this, &StationEngine::escalated);

    // The poll timer drives the port; it is only started when applyTimerIntervals runs from
    // readSettings.
    connect(&timTimeout, &QTimer::timeout, &m_port, &ReceiverPort::PollPort);
    connect(&timCleanQueue, &QTimer::timeout, this, [this] {
        m_queue->ScanTimeout();
        Q_EMIT cleanedUp();
    });
    // Counts are of finished calls: an end, or ends written late, changes them.
    connect(m_queue.get(), &clsQueueItems::CallEnded, &m_counter, &DailyCounter::recountSoon);
    // An ended call asks for a recount later, while resumed recording recounts at once, because
    // the held ends have just reached the database.
    connect(&recorder(), &CallRecorder::recordingResumed, &m_counter, &DailyCounter::recount);
    connect(&m_counter, &DailyCounter::changed, this, &StationEngine::countsChanged);

    connect(&m_closing, &ClosingWrites::waiting, this, &StationEngine::closingWait);
    connect(&m_closing, &ClosingWrites::waitOver, this, &StationEngine::closingWaitOver);
    connect(&m_closing, &ClosingWrites::finished, this,
            [this](const ClosingWrites::Outcome &outcome) {
                // The outcome is logged before closed() goes out, so the log lines precede
                // whatever the receiver of closed() does next.
                tellClosing(outcome);
                Q_EMIT closed();
            });
}

StationEngine::~StationEngine()
{
    // The teardown order matters. The port closes first so no message reaches a dying queue. The
    // alarms go before the queue they refer to, and the counter stops before the connection
    // closes. m_conn is emptied before removeDatabase because Qt keeps a connection that a
    // QSqlDatabase still refers to.
    m_port.close();
    m_waiting.reset();
    m_queue.reset();
    m_counter.stop();
    m_conn.close();
    m_conn = QSqlDatabase();
    QSqlDatabase::removeDatabase(m_connectionName);
}

CallRecorder &StationEngine::recorder()
{
    // The recorder lives inside the queue: it is valid only while m_queue exists, including during
    // the constructor's initialisers.
    return m_queue->recorder();
}

StationEngine::OperatingSettings StationEngine::readSettings()
{
    m_store.read(m_settings);
    // The store leaves DebugMode alone, so the command-line value is put in after each read.
    m_settings.DebugMode = m_env.debugMode;
    m_storage.setThresholdMB(m_settings.LowDiskWarningMB);
    // The new intervals and the disk threshold take effect at once, each time the settings are
    // read.
    applyTimerIntervals();
    return {m_settings, m_store.unusableValues()};
}

QList<StationProblem> StationEngine::openDatabase()
{
    using Step = StationProblem::Step;
    // Checked before addDatabase so that no connection is registered with a driver that is absent.
    // Problems with the flag set (missing driver, refused file, file that cannot be opened) are
    // returned alone; the disk-full and schema problems have it clear.
    if (!QSqlDatabase::isDriverAvailable(QLatin1String(Database::DriverName)))
        return {{Step::Database, true, QStringLiteral("MDAC 2.5 Required"),
                 QStringLiteral("MDAC 2.5 is required to run this application. Here that is the "
                                "Qt SQLite database driver: install the package "
                                "libqt6sql6-sqlite.")}};
    m_conn = QSqlDatabase::addDatabase(QLatin1String(Database::DriverName), m_connectionName);
    const QString &path = m_env.databasePath;
    // A file that is no working database, or that may not be written, is refused before
    // anything is written to it; a missing one is told when it is opened. On a full disk
    // SQLite can neither look at the file nor open it: that is an outage of the database like
    // any other, and the station runs with its writes held until there is room.
    const bool exists = QFileInfo::exists(path);
    if (exists) {
        // Only an existing file is examined: a missing one is left for the open to create or fail.
        if (const auto refusal = DatabaseCheck::refusal(path))
            return {{Step::Database, true, refusal->title, refusal->text}};
    }
    const bool opened = Database::OpenDatabaseConnection(m_conn, path);
    // Only an existing file on a full disk gets past a failed open. For example, a missing file in
    // an unwritable folder gives the cannot-find problem. An existing file on a full disk goes on,
    // with m_file set and writes held, and gives the disk-full problem.
    if (!opened && !(exists && DatabaseCheck::diskFull(path)))
        return {{Step::Database, true, QLatin1String(Database::CannotFindTitle),
                 QLatin1String(Database::CannotFindText)}};
    // Set even when the open failed, so the recorder has a file to hold writes for and
    // checkStorage can watch it and its folder's disk.
    m_file.emplace(path);
    recorder().setDatabaseFile(&*m_file);
    m_storage.setFolder(QFileInfo(path).absolutePath());
    if (!opened)
        return {{Step::Database, false, QStringLiteral("Database Disk Full"),
                 tr("The disk that holds %1 is full: Corvalo cannot open its database. Calls "
                    "are shown and sounded as usual and held until there is room on the disk; "
                    "make room there.")
                     .arg(QDir::toNativeSeparators(path))}};
    const Database::SchemaUpgrade upgrade = Database::UpdateDatabaseSchema(m_conn);
    // Any outcome other than Current is reported as a Schema problem with an empty title, and its
    // message is left to the upgrade.
    if (upgrade.outcome != Database::SchemaUpgrade::Outcome::Current)
        return {{Step::Schema, false, QString(), upgrade.message()}};
    return {};
}

void StationEngine::replayHeldWrites()
{
    // One replayer for each existing journal in the places kept for this database, replayed in
    // that order.
    for (const QString &path : HeldWriteJournal::places(m_env.databasePath)) {
        const HeldWriteJournal journal(path);
        if (journal.exists())
            m_replays.emplace_back(journal, m_conn);
    }
    if (!m_replays.empty())
        timReplay.start();
}

void StationEngine::replayNextBatch()
{
    // Only called while the deque is non-empty, since the timer stops as the last replayer leaves.
    HeldWriteJournal::Replayer &replay = m_replays.front();
    if (!replay.done()) {
        replay.step(m_env.clock.now());
        // Sent after each batch, so readers of the database see the records while the replay goes
        // on.
        Q_EMIT recordsWritten();
        return;
    }
    // The path is copied first because pop_front destroys the replayer it belongs to.
    const QString path = replay.path();
    const HeldWriteJournal::Replay outcome = replay.finish(m_env.clock.now());
    m_replays.pop_front();
    if (m_replays.empty())
        timReplay.stop();
    Q_EMIT journalReplayed(path, outcome);
}

void StationEngine::startQueue()
{
    // Uses m_conn and AutoRemoveCall, so openDatabase and readSettings come first.
    m_queue->Init(m_conn, m_settings.AutoRemoveCall);
    m_waiting->start();
    m_counter.start(m_conn);
    timStorage.start();
    // An immediate check, so the disk state is known without waiting for the first minute.
    checkStorage();
    tellHealth();
}

void StationEngine::checkStorage()
{
    m_storage.check();
    // The file is only checked once a DatabaseFile exists and has not yet been found lost. The
    // flag makes databaseFileLost go out once; writes then stay held, as the health report shows.
    if (!m_file || m_fileLost || m_file->isStillThere())
        return;
    m_fileLost = true;
    tellHealth();
    Q_EMIT databaseFileLost(m_file->lostText());
}

std::optional<ReceiverPort::Error> StationEngine::openPort()
{
    auto error = m_port.TestAndOpenPort(m_store.receiverLine(m_settings.Port));
    // Set even when opening fails, so the health report can tell a port that failed from one never
    // tried.
    m_portTried = true;
    tellHealth();
    return error;
}

void StationEngine::closePort()
{
    m_port.close();
    tellHealth();
}

void StationEngine::audit(const QString &action)
{
    // Stamped by the environment's clock and passed through the recorder, so it is held like any
    // write while the database refuses it.
    recorder().Audit(action, m_env.clock.now());
}

void StationEngine::feed(const QString &text)
{
    // The same entry the port's messages take, so test text is handled exactly like received text.
    m_queue->ProcessCallPoint(text);
}

void StationEngine::stop(const QString &closingAction)
{
    // No call comes in after the closing entry. What is not replayed yet stays in its journal,
    // where the next start finds it; the batches made are known again by their markers.
    closePort();
    timReplay.stop();
    m_replays.clear();
    m_closing.start(closingAction, m_env.clock.now());
}

// Said on standard error, which journald keeps: a write no journal took is written out there
// in full, in the journal's own line, so that a technician can still put it in.
void StationEngine::tellClosing(const ClosingWrites::Outcome &outcome)
{
    using Priority = SystemLog::Priority;
    // All journal errors are joined into one text that the log lines can quote.
    const QString tried = outcome.errors.join(QStringLiteral("; "));
    // If lost writes exist, they set the error path even when journal errors were also reported;
    // writes kept in a journal are only told when nothing is lost. With nothing held and no
    // errors, nothing is logged.
    if (!outcome.lost.empty()) {
        const QString count = QString::number(outcome.lost.size());
        SystemLog::write(Priority::Error,
                         tr("Corvalo: %1 held writes are lost: no journal could be written (%2). "
                            "Each follows on a line of its own.")
                             .arg(count, tried));
        for (const RecordWrite &write : outcome.lost)
            SystemLog::write(
                Priority::Error,
                QStringLiteral("Corvalo: lost write: ") +
                    QString::fromUtf8(HeldWriteFile::line({HeldWriteFile::newId(), {write}}))
                        .trimmed());
        // The count is recorded by WriteAudit directly on the connection, not through the
        // recorder.
        WriteAudit(m_conn, QStringLiteral("Held writes lost: ") + count, m_env.clock.now());
    } else if (!outcome.errors.isEmpty()) {
        SystemLog::write(Priority::Warning,
                         tr("Corvalo: %1 held writes kept in %2 for the next start (%3)")
                             .arg(outcome.journaled)
                             .arg(QDir::toNativeSeparators(outcome.journal), tried));
    } else if (outcome.journaled > 0) {
        SystemLog::write(Priority::Info, tr("Corvalo: %1 held writes kept in %2 for the next start")
                                             .arg(outcome.journaled)
                                             .arg(QDir::toNativeSeparators(outcome.journal)));
    }
}

void StationEngine::applyTimerIntervals()
{
    // The poll interval is fixed; the clean-up interval comes from the settings just read.
    startOrStop(timTimeout, RuntimeSettings::PollInterval);
    startOrStop(timCleanQueue, m_settings.cleanQueueInterval());
}

void StationEngine::tellHealth()
{
    EngineHealth health;
    health.receiver = receiverOf(m_port.state());
    health.portTried = m_portTried;
    health.device = m_port.line().device;
    health.line = m_port.line().describe();
    health.heldWrites = recorder().pendingWrites();
    const QFileInfo file(m_env.databasePath);
    // A single held write is enough to report the database as not writable. For example, an open
    // connection and a writable file with 3 held writes gives false.
    health.databaseWritable =
        m_conn.isOpen() && file.isWritable() && health.heldWrites == 0 && !m_fileLost;
    // m_file is dereferenced only here, and m_fileLost is set only after m_file exists.
    if (m_fileLost)
        health.databaseProblem = m_file->lostText();
    health.freeDiskMB = m_storage.freeMB();
    health.lowDisk = m_storage.isLow();
    Q_EMIT healthChanged(health);
}

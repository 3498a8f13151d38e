#pragma once

#include "base/runtimesettings.h"
#include "dailycounts.h"
#include "enginethread.h"
#include "livecalls.h"
#include "settingsstore.h"
#include "singleinstance.h"
#include "stationnotices.h"
#include "stationproblem.h"
#include "stationservice.h"
#include "store/heldwritejournal.h"
#include "unusablesettingsreport.h"

#include <QList>
#include <QObject>
#include <QSqlDatabase>

#include <memory>
#include <optional>
#include <vector>

class Clock;
class SoundPlayer;
class StationEngine;

// The station, as its window, its web view and a run without a window hold it. Its call path
// (receiver, live queue, recording, waiting alarms, counts) runs on an engine thread of its own
// that nothing else the station does can hold up; here are the lock beside the database, the
// start and closing steps (run on the engine, their problems returned as values), a copy of
// the live calls for the viewers, the station's notices in words, the services that run beside
// the calls, and a database connection of the viewers' own.
class CallStation : public QObject
{
    Q_OBJECT

public:
    struct Environment
    {
        const Clock &clock;
        SoundPlayer &sounds;
        QString programFolder; // holds Corvalo.mdb
    };

    using Problem = StationProblem;
    using Step = StationProblem::Step;
    enum class LockState { Taken, HeldByAnother, Failed };

    explicit CallStation(const Environment &environment, QObject *parent = nullptr);
    ~CallStation() override;

    // The steps of a start, in their order; a viewer may do its own work between them.
    LockState takeLock();
    // The database driver, the program folder and, when `lock` failed, the lock file.
    QList<Problem> installationProblems(LockState lock) const;
    // Why a station ends whose database another station holds.
    QString lockHeldText() const;
    // Takes the operating settings from the store (again, after the settings window saved
    // them) and sets the timers by them.
    void readSettings();
    // Connection, refusal of a file that is no working database, opening, schema upgrade.
    QList<Problem> openDatabase();
    // Writes kept at the last close go in, after the start is recorded, a batch at a time
    // between the receiver's messages: a long journal delays no call.
    void replayHeldWrites();
    void startQueue();
    // (Re)opens the receiver port on the stored line; the error when it cannot be opened.
    std::optional<PortError> openPort();
    // The same at start-up, as its boxes say a failure: the port's own error, then "Port
    // Error". The station keeps trying the port either way.
    QList<Problem> openReceiver();
    // Closes the receiver on purpose, its port lent to the zone display for an upload: said
    // in the band and the audit log, it stays closed until reopenReceiver().
    void closeReceiver();
    // Takes the port back after the upload: reopened and said, or, when it cannot be opened,
    // an outage of the receiver like any other, tried again by itself.
    void reopenReceiver();
    // The audit entry of a start; from then on the station counts as running.
    void recordStart();
    // A service that runs beside the calls (the web view), the station's from now on.
    void addService(std::unique_ptr<StationService> service);
    // Applies the services to the settings; a service that cannot run is said in a notice
    // and, once for each reason, in the audit log.
    void applyServices();
    // News of a service: a notice (good news leaves after a while) and, when `auditAction` is
    // given, an audit entry.
    void serviceNews(const QString &service, StationNotice::Level level, const QString &text,
                     const QString &auditAction = QString());
    // Stored settings the station cannot use that were not said before: said in a notice and
    // the audit log, and returned for a window to show.
    QList<UnusableSetting> reportUnusableSettings();

    // All start steps in a row, for a station without a window: the problems met, the last
    // one ending the start when its `ends` is set.
    QList<Problem> start();
    // Closes the receiver, waits a little for calls the database has not taken yet, then keeps
    // the rest for the next start; `closingAction` (none when empty) is the closing audit entry.
    // Events go on meanwhile. A station closes once: a later call waits for that close.
    void stop(const QString &closingAction);

    // An entry in the audit log, written on the call path's connection.
    void audit(const QString &action);
    // Texts from the debug console's test keys, as if the receiver had sent them.
    void feed(const QString &text);
    // Runs `work` on the engine thread, with the engine; for tests.
    template <typename Work> auto onEngine(Work &&work)
    {
        return m_thread.run([this, &work] { return work(*m_engine); });
    }

    bool isRunning() const { return m_running; }
    const RuntimeSettings &settings() const { return m_settings; }
    RuntimeSettings &settings() { return m_settings; }
    SettingsStore &store() { return m_store; }
    // The viewers' own connection to the station's database, on their thread.
    QSqlDatabase &connection() { return m_conn; }
    const LiveCalls &calls() const { return m_calls; }
    // The call path itself, for a service that follows its announcements on a thread of its
    // own rather than through this one: connections to it queue across threads.
    const StationEngine &engine() const { return *m_engine; }
    const StationNotices &notices() const { return m_notices; }
    const Clock &clock() const { return m_env.clock; }
    QString programFolder() const { return m_env.programFolder; }
    QString databasePath() const;

Q_SIGNALS:
    // A call came, ended or left; calls() holds it by then.
    void callsChanged();
    // Every text from the receiver long enough to hold a message, before it is handled.
    void callIn(const QString &text);
    // Text as read from the port, and fragments let go, for the debug console.
    void received(const QString &text);
    void fragmentDropped(const QString &text);
    void polledWhileClosed();
    // The clean-up ran: finished calls shown long enough may have left.
    void cleanedUp();
    void portLost(const QString &device, const PortError &error);
    void portBack(const QString &device);
    void recordingFailed(const QString &error);
    void recordingRecovered();
    void diskSpaceLow(qint64 freeMB, qint64 thresholdMB);
    void diskSpaceRecovered(qint64 freeMB);
    void databaseFileLost(const QString &text);
    void countsChanged(const DailyCallCounts &counts);
    void journalReplayed(const QString &journal, const HeldWriteJournal::Replay &replay);
    // Closing waits for the database: how many writes are held; and when the wait is over,
    // how many it still refuses.
    void closingWait(qsizetype heldWrites);
    void closingWaitOver(qsizetype stillHeld);
    // A call passed its escalate threshold.
    void escalated();

private:
    void follow(const StationEngine &engine);

    Environment m_env;
    RuntimeSettings m_settings;
    SettingsStore m_store;
    SingleInstance m_lock;
    EngineThread m_thread;
    StationEngine *m_engine = nullptr; // lives on m_thread
    LiveCalls m_calls;
    StationNotices m_notices;
    QString m_connectionName;
    QSqlDatabase m_conn;
    struct Service
    {
        std::unique_ptr<StationService> service;
        std::optional<QString> refusal; // as said last
    };
    std::vector<Service> m_services;
    UnusableSettingsReport m_unusableReport;
    bool m_running = false;
    std::optional<EngineThread::Job> m_closing; // once the close has begun
};

#pragma once

#include "base/runtimesettings.h"
#include "dailycounts.h"
#include "enginethread.h"
#include "settingsstore.h"
#include "singleinstance.h"
#include "stationnotices.h"
#include "stationproblem.h"
#include "stationservice.h"
#include "stationstate.h"
#include "unusablesettingsreport.h"

#include <QList>
#include <QObject>
#include <QSqlDatabase>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class Clock;
class SoundPlayer;
class StationEngine;

// The station, as its window, its web view and a run without a window hold it. Its call path
// (receiver, live queue, recording, waiting alarms, counts) runs on an engine thread of its own
// that nothing else the station does can hold up; here are the lock beside the database, the
// start and closing steps (run on the engine, their problems returned as values), the state
// of the station as the viewers read it, its notices in words, the services that run beside
// the calls, and a database connection of the viewers' own.
class CallStation : public QObject, public ServiceHost
{
    Q_OBJECT

public:
    struct Environment
    {
        const Clock &clock;
        SoundPlayer &sounds;
        QString programFolder;  // holds Corvalo.mdb
        bool debugMode = false; // from the command line
    };

    using Problem = StationProblem;
    using Step = StationProblem::Step;

    explicit CallStation(const Environment &environment, QObject *parent = nullptr);
    ~CallStation() override;

    // What a viewer does between the steps of a start.
    struct StartHooks
    {
        // Once the installation is found sound, before the settings are read (the window's
        // splash); false ends the start there.
        std::function<bool()> beforeSettings;
        // Once the settings are read (the window's size and timers).
        std::function<void()> afterSettings;
    };
    struct StartOutcome
    {
        // In their order; the last one ends the start when its `ends` is set.
        QList<Problem> problems;
        // Stored settings the station cannot use, not said before.
        QList<UnusableSetting> unusable;
    };

    // All the start steps: the lock, the installation, the settings, the database, the queue,
    // the receiver, the start's audit entry, the writes kept at the last close, the services.
    // isRunning() tells whether it got through.
    StartOutcome start(const StartHooks &hooks = {});
    // The start ended because another station holds the database.
    bool lockHeldByAnother() const;

    // Takes the operating settings from the store (again, after the settings window saved
    // them) and sets the timers by them.
    void readSettings();
    // (Re)opens the receiver port on the stored line; the error when it cannot be opened.
    std::optional<PortError> openPort();
    // Closes the receiver on purpose, its port lent to the zone display for an upload: said
    // in the band and the audit log, it stays closed until reopenReceiver().
    void closeReceiver();
    // Takes the port back after the upload: reopened and said, or, when it cannot be opened,
    // an outage of the receiver like any other, tried again by itself.
    void reopenReceiver();
    // A service that runs beside the calls (the web view), the station's from now on.
    void addService(std::unique_ptr<StationService> service);
    // Applies the services to the settings; a service that cannot run is said in a notice
    // and, once for each reason, in the audit log.
    void applyServices();
    QList<ServiceHealth> servicesHealth() const override;
    void serviceNews(const QString &service, StationNotice::Level level, const QString &text,
                     const QString &auditAction = QString()) override;
    // Stored settings the station cannot use that were not said before: said in a notice and
    // the audit log, and returned for a window to show.
    QList<UnusableSetting> reportUnusableSettings();

    // Closes the receiver, waits a little for calls the database has not taken yet, then keeps
    // the rest for the next start; `closingAction` (none when empty) is the closing audit entry.
    // Events go on meanwhile. A station closes once: a later call waits for that close.
    void stop(const QString &closingAction);

    // An entry in the audit log, written on the call path's connection.
    void audit(const QString &action);
    // Texts from the debug console's test keys, as if the receiver had sent them.
    void feed(const QString &text);
    bool isRunning() const { return m_running; }
    const RuntimeSettings &settings() const { return m_state.settings(); }
    SettingsStore &store() { return m_store; }
    // The viewers' own connection to the station's database, on their thread.
    QSqlDatabase &connection() { return m_conn; }
    // The live calls, counts, health and settings, as the viewers read them on their thread.
    const StationState &state() const override { return m_state; }
    // The call path itself, whose announcements the viewers follow: it lives on a thread of its
    // own, so a connection to it must name a receiver on the viewer's thread, which makes it
    // queued. What it announces that the state holds is in the state by the time it arrives.
    const StationEngine &engine() const override { return *m_engine; }
    const StationNotices &notices() const { return m_notices; }
    const Clock &clock() const override { return m_env.clock; }
    QString programFolder() const { return m_env.programFolder; }
    QString databasePath() const override;

private:
    friend class EngineProbe; // the tests' look inside

    enum class LockState { Taken, HeldByAnother, Failed };

    void putIntoWords(const StationEngine &engine);
    LockState takeLock();
    // The database driver, the program folder and, when `lock` failed, the lock file.
    QList<Problem> installationProblems(LockState lock) const;
    // Connection, refusal of a file that is no working database, opening, schema upgrade.
    QList<Problem> openDatabase();
    // The port's own error, then "Port Error", as a start says it. The station keeps trying
    // the port either way.
    QList<Problem> openReceiver();

    Environment m_env;
    SettingsStore m_store;
    SingleInstance m_lock;
    EngineThread m_thread;
    StationEngine *m_engine = nullptr; // lives on m_thread
    StationState m_state;
    StationNotices m_notices;
    QString m_connectionName;
    QSqlDatabase m_conn;
    struct Service
    {
        std::unique_ptr<StationService> service;
        std::optional<QString> refusal; // as said last
    };
    std::vector<Service> m_services;
    QList<UnusableSetting> m_unusableOperating; // as the engine last read them
    UnusableSettingsReport m_unusableReport;
    bool m_running = false;
    std::optional<EngineThread::Job> m_closing; // once the close has begun
};

#pragma once

#include "base/runtimesettings.h"
#include "dailycounts.h"
#include "intake/receiverport.h"
#include "settingsstore.h"
#include "singleinstance.h"
#include "stationnotices.h"
#include "stationservice.h"
#include "store/heldwritejournal.h"
#include "unusablesettingsreport.h"
#include "waitingalarms.h"

#include <QList>
#include <QObject>
#include <QSqlDatabase>
#include <QTimer>

#include <memory>
#include <optional>
#include <vector>

class CallRecorder;
class Clock;
class SoundPlayer;
class clsQueueItems;

// The station's engine, without any window: the operating settings, the lock beside the
// database, the connection, the live calls and their recorder, the receiver port, the timers
// that poll it and clear finished calls, and the alarms of calls that wait too long. Viewers follow
// its signals; start-up and closing steps tell what went wrong as values, so a window can turn them
// into boxes and a headless run into log lines.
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

    // The start-up steps that can go wrong, in their order.
    enum class Step { Installation, Lock, Database, Schema, Port };
    struct Problem
    {
        Step step = Step::Installation;
        bool ends = true; // the station cannot start
        QString title;    // empty: the application's title
        QString text;
    };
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
    // Writes kept at the last close go in before the receiver is read, so calls keep order.
    void replayHeldWrites();
    void startQueue();
    // (Re)opens the receiver port on the stored line; the error when it cannot be opened.
    std::optional<ReceiverPort::Error> openPort();
    // The same at start-up, as its boxes say a failure: the port's own error, then "Port
    // Error". The station keeps trying the port either way.
    QList<Problem> openReceiver();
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
    void stop(const QString &closingAction);

    // Recounts today's calls; the counts come with countsChanged.
    void countCalls() { m_counter.recount(); }

    bool isRunning() const { return m_running; }
    const RuntimeSettings &settings() const { return m_settings; }
    RuntimeSettings &settings() { return m_settings; }
    SettingsStore &store() { return m_store; }
    QSqlDatabase &connection() { return m_conn; }
    QSqlDatabase connection() const { return m_conn; }
    clsQueueItems &queue() { return *m_queue; }
    const clsQueueItems &queue() const { return *m_queue; }
    CallRecorder &recorder();
    const CallRecorder &recorder() const;
    ReceiverPort &port() { return m_port; }
    const ReceiverPort &port() const { return m_port; }
    const StationNotices &notices() const { return m_notices; }
    WaitingAlarms &waitingAlarms() { return *m_waiting; }
    const WaitingAlarms &waitingAlarms() const { return *m_waiting; }
    const DailyCounter &dailyCounter() const { return m_counter; }
    const Clock &clock() const { return m_env.clock; }
    QString programFolder() const { return m_env.programFolder; }
    QString databasePath() const;

Q_SIGNALS:
    // A call came, ended or left.
    void callsChanged();
    // Every text from the receiver long enough to hold a message, before it is handled.
    void callIn(const QString &text);
    // The clean-up ran: finished calls shown long enough may have left.
    void cleanedUp();
    void portLost(const QString &device, const ReceiverPort::Error &error);
    void portBack(const QString &device);
    void recordingFailed(const QString &error);
    void recordingRecovered();
    void countsChanged(const DailyCallCounts &counts);
    void journalReplayed(const QString &journal, const HeldWriteJournal::Replay &replay);
    // While closing waits for the database: how many writes are held.
    void closingWait(qsizetype heldWrites);

private:
    void applyTimerIntervals();

    Environment m_env;
    RuntimeSettings m_settings;
    SettingsStore m_store;
    SingleInstance m_lock;
    QString m_connectionName;
    QSqlDatabase m_conn;
    std::unique_ptr<clsQueueItems> m_queue;
    std::unique_ptr<WaitingAlarms> m_waiting;
    DailyCounter m_counter;
    StationNotices m_notices;
    struct Service
    {
        std::unique_ptr<StationService> service;
        std::optional<QString> refusal; // as said last
    };
    std::vector<Service> m_services;
    UnusableSettingsReport m_unusableReport;
    ReceiverPort m_port;
    QTimer timTimeout{this};
    QTimer timCleanQueue{this};
    bool m_running = false;
};

#pragma once

#include "base/runtimesettings.h"
#include "dailycounts.h"
#include "intake/closingwrites.h"
#include "intake/receiverport.h"
#include "settingsstore.h"
#include "stationproblem.h"
#include "stationstate.h"
#include "storagewatch.h"
#include "store/databasefile.h"
#include "store/heldwritejournal.h"
#include "waitingalarms.h"

#include <QObject>
#include <QSqlDatabase>
#include <QTimer>

#include <chrono>
#include <deque>
#include <memory>
#include <optional>

class CallRecorder;
class Clock;
class SoundPlayer;
class clsQueueItems;

// The call path: the receiver port, the live queue and its recorder, the timers that poll the
// port and clear finished calls, the alarms of calls that wait too long and the day's counts,
// on a connection of their own. It lives on the engine thread, where nothing else runs: what
// it has to tell goes out as values in queued signals, and nothing reaches into it but the
// steps CallStation asks of it there.
class StationEngine : public QObject
{
    Q_OBJECT

public:
    static constexpr std::chrono::minutes StorageCheckInterval{1};

    struct Environment
    {
        const Clock &clock;
        SoundPlayer &sounds;
        QString databasePath;
        bool debugMode = false; // from the command line
    };

    // The operating settings as read, with the stored values that could not be used.
    struct OperatingSettings
    {
        RuntimeSettings values;
        QList<UnusableSetting> unusable;
    };

    explicit StationEngine(const Environment &environment, QObject *parent = nullptr);
    ~StationEngine() override;

    // Takes the operating settings from the store and sets the timers by them.
    OperatingSettings readSettings();
    // Connection, refusal of a file that is no working database, opening, schema upgrade.
    QList<StationProblem> openDatabase();
    // Writes kept at the last close go in a batch at a time between the receiver's messages,
    // so that a long journal delays no call and stamps none late.
    void replayHeldWrites();
    void startQueue();
    // (Re)opens the receiver port on the stored line; the error when it cannot be opened.
    std::optional<ReceiverPort::Error> openPort();
    // Closes the receiver on purpose: it stays closed until opened again.
    void closePort();
    void audit(const QString &action);
    // Texts from the debug console's test keys, as if the receiver had sent them.
    void feed(const QString &text);
    // Closes the receiver and begins the close: a few seconds' wait for calls the database has
    // not taken yet, paced by a timer, then the rest kept for the next start; closed() tells
    // when it is over. `closingAction` (none when empty) is the closing audit entry.
    void stop(const QString &closingAction);
    // The once-a-minute look at the database's disk and file; after a failed write too.
    void checkStorage();

Q_SIGNALS:
    // A call came, ended or left.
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
    // The database file was deleted or replaced: writes are held until the next start.
    void databaseFileLost(const QString &text);
    void countsChanged(const DailyCallCounts &counts);
    void journalReplayed(const QString &journal, const HeldWriteJournal::Replay &replay);
    // Closing waits for the database: how many writes are held; and when the wait is over,
    // how many it still refuses.
    void closingWait(qsizetype heldWrites);
    void closingWaitOver(qsizetype stillHeld);
    // The close is over: what the database refused is kept, or said lost.
    void closed();
    void lateCountChanged(int count);
    void thresholdPassed();
    void escalated();
    void healthChanged(const EngineHealth &health);
    // Each change of the live calls, as values.
    void callAdded(CallPointCodeType type, int index, const LiveCall &call);
    void callEnded(CallPointCodeType type, int index, const QDateTime &end);
    void callRemoved(CallPointCodeType type, int index);
    // The receiver sent something: the age of its last message starts again.
    void messageReceived();
    // Records were committed: a reader of the database, such as the central link, may find
    // more in it.
    void recordsWritten();

private:
    friend class EngineProbe; // the tests' look inside

    void tellClosing(const ClosingWrites::Outcome &outcome);
    void applyTimerIntervals();
    void tellHealth();
    CallRecorder &recorder();
    void replayNextBatch();

    Environment m_env;
    RuntimeSettings m_settings;
    SettingsStore m_store;
    QString m_connectionName;
    QSqlDatabase m_conn;
    std::unique_ptr<clsQueueItems> m_queue;
    std::unique_ptr<WaitingAlarms> m_waiting;
    DailyCounter m_counter;
    ReceiverPort m_port;
    std::optional<DatabaseFile> m_file;
    bool m_fileLost = false;
    bool m_portTried = false;
    StorageWatch m_storage;
    std::deque<HeldWriteJournal::Replayer> m_replays;
    ClosingWrites m_closing;
    QTimer timReplay{this};
    QTimer timStorage{this};
    QTimer timTimeout{this};
    QTimer timCleanQueue{this};
};

#pragma once

#include "centralconnection.h"
#include "centrallinkstatus.h"
#include "centralsettings.h"
#include "centralstore.h"
#include "localoutbox.h"

class ConnectionCut;

#include <QElapsedTimer>
#include <QObject>
#include <QSet>
#include <QSqlDatabase>
#include <QTimer>

#include <atomic>
#include <memory>
#include <optional>

// The forwarder's work, on a thread of its own with connections of its own: it copies what
// the outbox names to the central server in order, in batches, each in one central
// transaction, and marks it sent only after that committed. While the server cannot be
// reached it tries again every few seconds; the station records on regardless.
class ForwardWorker : public QObject
{
    Q_OBJECT

public:
    static constexpr int BatchEntries = 1000;
    // The call path's commits wake the worker; the poll finds what they do not announce, such
    // as a directory edited in the window.
    static constexpr std::chrono::milliseconds PollInterval{1000};
    // A commit is sent at once; those that follow within this long are sent together, so that
    // a busy station costs the server a transaction now and then, not one for each message.
    static constexpr std::chrono::milliseconds GatherInterval{50};
    static constexpr std::chrono::seconds RetryInterval{2};
    // How often the station's database is told what was sent while a backlog drains.
    static constexpr std::chrono::seconds MarkInterval{1};

    // `cut` lets another thread cut the central connection when the server stops answering.
    ForwardWorker(const CentralSettings &settings, const QString &databasePath, ConnectionCut &cut);
    ~ForwardWorker() override;

    // On the worker's thread: opens its connections, has the station's changes go into the
    // outbox, and starts forwarding.
    void begin();
    // From any thread: no batch is begun from now on.
    void requestStop() { m_stopping = true; }
    // On the worker's thread: closes its connections and ends the thread.
    void finish();
    // On the worker's thread: the station's heartbeat, written now when the link is up, else
    // as soon as it is.
    void beat(const StationBeat &beat);
    // On the worker's thread: the station committed records; they are sent at once, or with
    // those that follow.
    void wake();

Q_SIGNALS:
    void statusChanged(const CentralLinkStatus &status);
    // Once an outage starts, with the calls waiting; once the calls waiting then were sent.
    void lost(const CentralConnection::Problem &problem, qint64 waitingCalls);
    void back(qint64 sentCalls);

private:
    void connectCentral();
    bool catchUp(const CentralStore::Standing &standing);
    void pump();
    bool sendChanges(bool *more);
    bool sendOlder(bool *more);
    bool send(const ForwardBatch &batch);
    void markSent(bool now);
    void goDown(const CentralConnection::Problem &problem);
    void publish(bool force = false);
    bool writeBeat();
    // Ends the process as a test build is told to; nothing in any other build.
    void dieAfterCommitWhenTold();

    CentralSettings m_settings;
    ConnectionCut &m_cut;
    std::atomic<bool> m_stopping = false;
    QString m_databasePath;
    QString m_localName;
    QString m_centralName;
    QSqlDatabase m_local;
    QSqlDatabase m_central;
    std::unique_ptr<LocalOutbox> m_outbox;
    std::unique_ptr<CentralStore> m_store;
    std::optional<CentralStore::Standing> m_standing; // set while connected
    std::optional<StationBeat> m_beat;                // the last the station gave
    qint64 m_sentSeq = 0;   // the central server has every outbox entry up to here
    qint64 m_markedSeq = 0; // and the station's database knows it up to here
    QElapsedTimer m_sinceMarked;
    CentralLinkStatus m_status;
    QElapsedTimer m_sincePublished;
    bool m_outage = false;
    QSet<qint64> m_sentDuringCatchUp; // calls sent since the server came back
    QTimer m_poll{this};
    QTimer m_gather{this};
    bool m_woken = false; // a commit came while the sends gathered
    QTimer m_retry{this};
};

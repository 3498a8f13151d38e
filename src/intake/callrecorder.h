#pragma once

#include "clsqueueitem.h"
#include "store/databasefile.h"
#include "store/recordwrite.h"

#include <QObject>
#include <QSqlDatabase>
#include <QTimer>

#include <chrono>
#include <deque>
#include <memory>
#include <vector>

// Records calls in CallTransactions. A write the database refuses (file locked, disk full) is
// held and retried in order until it goes through, so no call is lost and none is written
// twice; the calls themselves go on regardless.
class CallRecorder : public QObject
{
    Q_OBJECT

public:
    static constexpr std::chrono::seconds RetryInterval{2};

    // While a batch lives, the writes made go into one transaction, committed when it ends: a
    // burst of messages costs one sync of the disk, not one each. When the database refuses
    // any of them, all are held, in order, as if none had been tried.
    class Batch
    {
    public:
        explicit Batch(CallRecorder &recorder) : m_recorder(recorder) { m_recorder.beginBatch(); }
        ~Batch() { m_recorder.endBatch(); }
        Batch(const Batch &) = delete;
        Batch &operator=(const Batch &) = delete;

    private:
        CallRecorder &m_recorder;
    };

    explicit CallRecorder(QObject *parent = nullptr);

    void setConnection(const QSqlDatabase &conn) { m_conn = conn; }
    // The file the connection opened: once it is gone, writes are held, not made into it.
    void setDatabaseFile(const DatabaseFile *file) { m_file = file; }

    // Adds the row of a new call; the row's TransID is set once it is written.
    std::shared_ptr<CallRow> OpenTransaction(const clsQueueItem &item);
    // Writes the end time of a call's row; false when the write is held for a retry. A held end
    // names its call too, so that it goes to no other row.
    bool CloseTransaction(const clsQueueItem &call);
    // Adds an entry to the audit log, held like a call's row while the database refuses it.
    void Audit(const QString &action, const QDateTime &when);

    qsizetype pendingWrites() const { return qsizetype(m_pending.size()); }
    // Tries the held writes again; true when none is left.
    bool retryPending();
    // The held writes as they would leave the database, a call's later end time folded into
    // its row; they are no longer retried here.
    std::vector<RecordWrite> takeHeld();

Q_SIGNALS:
    // Once when writes start failing, and once when they all went through again.
    void recordingFailed(const QString &error);
    void recordingResumed();
    // Writes were committed: a reader of the database may find more in it.
    void written();

private:
    struct Write
    {
        std::shared_ptr<CallRow> row; // none for an audit entry
        RecordWrite record;
    };

    bool submit(Write write);
    bool execute(Write &write);
    void hold(Write write);
    void beginBatch();
    void endBatch();
    bool writeInBatch(Write &write);
    // The batch's transaction was rolled back: its writes are held again, their rows unwritten.
    void holdBatch();

    QSqlDatabase m_conn;
    const DatabaseFile *m_file = nullptr;
    std::deque<Write> m_pending;
    bool m_batchOpen = false;
    bool m_inTransaction = false;
    std::vector<Write> m_batched; // written in the open transaction, not yet committed
    QString m_lastError;
    QTimer m_retryTimer;
};

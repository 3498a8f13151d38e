/*
 * Routes every call and audit write through submit(). It writes at once, or inside an open batch's
 * transaction, when nothing is held, and otherwise queues the write in m_pending, in order. The
 * repeating m_retryTimer runs retryPending() every RetryInterval until the queue empties. A batch
 * that is rolled back puts its writes back at the front of the queue with their rows reset.
 * takeHeld() drains the queue for the journal. A shared CallRow carries each call's TransID from
 * its start write to its end write.
 */
#include "callrecorder.h"

#include "store/database.h"

#include <QSqlError>

#include <iterator>
#include <map>
#include <utility>

CallRecorder::CallRecorder(QObject *parent) : QObject(parent)
{
    // The timer repeats, so held writes are tried every two seconds until retryPending() stops it.
    m_retryTimer.setInterval(RetryInterval);
    connect(&m_retryTimer, &QTimer::timeout, this, &CallRecorder::retryPending);
}

std::shared_ptr<CallRow> CallRecorder::OpenTransaction(const clsQueueItem &item)
{
    Write write;
    // The row is shared with the caller, so the TransID set when the write goes through, even much
    // later in a retry, reaches the caller's copy.
    write.row = std::make_shared<CallRow>();
    write.record.kind = RecordWrite::Kind::CallStart;
    write.record.callPointCode = item.CallPoint;
    write.record.callPoint = item.CallPointDisplay;
    write.record.callCode = item.CallCode;
    write.record.callStart = item.CallStart;
    write.record.callEnd = item.CallEnd;
    auto row = write.row;
    submit(std::move(write));
    return row;
}

bool CallRecorder::CloseTransaction(const clsQueueItem &call)
{
    Write write;
    // The end shares the start's row; execute() reads its TransID only at write time, so a start
    // held ahead of it in the queue is written first.
    write.row = call.row;
    write.record.kind = RecordWrite::Kind::CallEnd;
    write.record.callPointCode = call.CallPoint;
    write.record.callCode = call.CallCode;
    write.record.callStart = call.CallStart;
    write.record.callEnd = call.CallEnd;
    return submit(std::move(write));
}

void CallRecorder::Audit(const QString &action, const QDateTime &when)
{
    submit({nullptr, RecordWrite::audit(action, when)});
}

bool CallRecorder::submit(Write write)
{
    // Behind held writes a new one waits its turn, so the rows keep the order of the calls.
    if (m_pending.empty()) {
        if (m_batchOpen ? writeInBatch(write) : execute(write)) {
            if (!m_batchOpen)
                Q_EMIT written(); // a batch tells once, when it commits
            return true;
        }
    }
    hold(std::move(write));
    return false;
}

void CallRecorder::hold(Write write)
{
    // recordingFailed fires only for the first write of an outage.
    const bool firstFailure = m_pending.empty();
    m_pending.push_back(std::move(write));
    if (firstFailure) {
        m_retryTimer.start();
        Q_EMIT recordingFailed(m_lastError);
    }
}

void CallRecorder::beginBatch()
{
    Q_ASSERT(!m_batchOpen);
    m_batchOpen = true;
}

void CallRecorder::endBatch()
{
    m_batchOpen = false;
    // No transaction was opened, for an empty batch or one whose first step failed, so nothing is
    // left to commit.
    if (!std::exchange(m_inTransaction, false))
        return;
    if (m_conn.commit()) {
        m_batched.clear();
        Q_EMIT written();
        return;
    }
    // written() is not emitted; the batch's writes are queued again.
    m_lastError = m_conn.lastError().text();
    m_conn.rollback();
    holdBatch();
}

bool CallRecorder::writeInBatch(Write &write)
{
    if (!m_inTransaction) {
        // The transaction is opened lazily, at the batch's first write.
        if (!Database::ensureOpen(m_conn) || !m_conn.transaction()) {
            m_lastError = m_conn.lastError().text();
            return false;
        }
        m_inTransaction = true;
    }
    if (execute(write)) {
        m_batched.push_back(write);
        return true;
    }
    // The rollback also undoes the batch's earlier writes. holdBatch() queues those first, and
    // submit() then queues this write behind them.
    m_conn.rollback();
    m_inTransaction = false;
    holdBatch();
    return false;
}

void CallRecorder::holdBatch()
{
    if (m_batched.empty())
        return;
    const bool firstFailure = m_pending.empty();
    for (Write &write : m_batched) {
        // The rollback removed these rows, so their TransID goes back to 0 and the retry inserts
        // them again.
        if (write.record.kind == RecordWrite::Kind::CallStart)
            write.row->TransID = 0;
    }
    // Put at the front, ahead of any write queued since.
    m_pending.insert(m_pending.begin(), std::make_move_iterator(m_batched.begin()),
                     std::make_move_iterator(m_batched.end()));
    m_batched.clear();
    if (firstFailure) {
        m_retryTimer.start();
        Q_EMIT recordingFailed(m_lastError);
    }
}

bool CallRecorder::retryPending()
{
    const qsizetype held = pendingWrites();
    while (!m_pending.empty()) {
        // The first failure stops the loop, and the rest stay queued in order.
        if (!execute(m_pending.front())) {
            if (pendingWrites() < held)
                Q_EMIT written();
            return false;
        }
        m_pending.pop_front();
    }
    if (held > 0)
        Q_EMIT written();
    // An active timer means an outage was reported; with nothing held and no outage, nothing is
    // emitted.
    if (m_retryTimer.isActive()) {
        m_retryTimer.stop();
        Q_EMIT recordingResumed();
    }
    return true;
}

std::vector<RecordWrite> CallRecorder::takeHeld()
{
    std::vector<RecordWrite> held;
    // Maps each still unwritten row to the index of its start record in held.
    std::map<const CallRow *, size_t> unwrittenRows;
    for (Write &write : m_pending) {
        if (!write.row) {
            held.push_back(write.record);
            continue;
        }
        // If a start is held with TransID 0 and its end is held too, the end's callEnd goes into
        // the start's record and the end is dropped. An end whose row was written carries that
        // TransID instead.
        const bool rowUnwritten = write.row->TransID == 0;
        if (write.record.kind == RecordWrite::Kind::CallStart) {
            unwrittenRows[write.row.get()] = held.size();
        } else if (rowUnwritten) {
            // The row itself is held too: it leaves with its latest end time.
            if (const auto it = unwrittenRows.find(write.row.get()); it != unwrittenRows.end())
                held[it->second].callEnd = write.record.callEnd;
            continue;
        } else {
            write.record.transId = write.row->TransID;
        }
        held.push_back(write.record);
    }
    m_pending.clear();
    // The held writes now belong to the caller, so the retries stop.
    m_retryTimer.stop();
    return held;
}

bool CallRecorder::execute(Write &write)
{
    // Once the file is gone, nothing is tried against it.
    if (m_file && !m_file->isStillThere()) {
        m_lastError = m_file->lostText();
        return false;
    }
    if (!Database::ensureOpen(m_conn)) {
        m_lastError = m_conn.lastError().text();
        return false;
    }
    if (!write.row)
        return writeRecord(m_conn, write.record, nullptr, &m_lastError);
    write.record.transId = write.row->TransID;
    // The row's TransID is passed by address, so a write may set the id on the shared row.
    return writeRecord(m_conn, write.record, &write.row->TransID, &m_lastError);
}

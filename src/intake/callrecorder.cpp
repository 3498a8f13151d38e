#include "callrecorder.h"

#include "store/database.h"

#include <QSqlError>
#include <QSqlQuery>

CallRecorder::CallRecorder(QObject *parent) : QObject(parent)
{
    m_retryTimer.setInterval(RetryInterval);
    connect(&m_retryTimer, &QTimer::timeout, this, &CallRecorder::retryPending);
}

std::shared_ptr<CallRow> CallRecorder::OpenTransaction(const clsQueueItem &item)
{
    Write write;
    write.row = std::make_shared<CallRow>();
    write.insert = true;
    write.callPointCode = item.CallPoint;
    write.callPoint = item.CallPointDisplay;
    write.callCode = item.CallCode;
    write.callStart = item.CallStart;
    write.callEnd = item.CallEnd;
    auto row = write.row;
    submit(std::move(write));
    return row;
}

bool CallRecorder::CloseTransaction(const std::shared_ptr<CallRow> &row, const QDateTime &callEnd)
{
    Write write;
    write.row = row;
    write.callEnd = callEnd;
    return submit(std::move(write));
}

bool CallRecorder::submit(Write write)
{
    // Behind held writes a new one waits its turn, so the rows keep the order of the calls.
    if (m_pending.empty() && execute(write))
        return true;
    const bool firstFailure = m_pending.empty();
    m_pending.push_back(std::move(write));
    if (firstFailure) {
        m_retryTimer.start();
        Q_EMIT recordingFailed(m_lastError);
    }
    return false;
}

bool CallRecorder::retryPending()
{
    while (!m_pending.empty()) {
        if (!execute(m_pending.front()))
            return false;
        m_pending.pop_front();
    }
    if (m_retryTimer.isActive()) {
        m_retryTimer.stop();
        Q_EMIT recordingResumed();
    }
    return true;
}

bool CallRecorder::execute(const Write &write)
{
    if (!Database::ensureOpen(m_conn)) {
        m_lastError = m_conn.lastError().text();
        return false;
    }
    QSqlQuery query(m_conn);
    if (write.insert) {
        query.prepare(QStringLiteral("INSERT INTO CallTransactions "
                                     "(CallPointCode, CallPoint, CallStart, CallEnd, CallCode) "
                                     "VALUES (?, ?, ?, ?, ?)"));
        query.addBindValue(write.callPointCode);
        query.addBindValue(write.callPoint);
        query.addBindValue(StoredTime::toText(write.callStart));
        query.addBindValue(StoredTime::toText(write.callEnd));
        query.addBindValue(write.callCode);
    } else {
        query.prepare(QStringLiteral("UPDATE CallTransactions SET CallEnd = ? WHERE TransID = ?"));
        query.addBindValue(StoredTime::toText(write.callEnd));
        query.addBindValue(write.row->TransID);
    }
    if (!query.exec()) {
        m_lastError = query.lastError().text();
        return false;
    }
    if (write.insert)
        write.row->TransID = query.lastInsertId().toInt();
    return true;
}

/*
 * Drains a CallRecorder's held writes before closing. start() tries them once and finishes at once
 * if all go through. Otherwise m_retry retries them every 250 ms until none is left or Patience
 * has passed. finish() then takes what is still held, adds the closing audit entry after those
 * writes, and hands everything to the first journal place that accepts it.
 */
#include "closingwrites.h"

#include "callrecorder.h"
#include "store/audit.h"

ClosingWrites::ClosingWrites(CallRecorder &recorder, QSqlDatabase &conn,
                             const QString &databasePath, QObject *parent)
    : QObject(parent), m_recorder(recorder), m_conn(conn),
      m_journals(HeldWriteJournal::places(databasePath))
{
    m_retry.setObjectName(QStringLiteral("timClosingRetry"));
    m_retry.setInterval(RetryInterval);
    connect(&m_retry, &QTimer::timeout, this, &ClosingWrites::retry);
}

void ClosingWrites::start(const QString &closingAction, const QDateTime &now)
{
    m_closingAction = closingAction;
    m_now = now;
    // Immediate success emits neither waiting nor waitOver.
    if (m_recorder.retryPending()) {
        finish();
        return;
    }
    Q_EMIT waiting(m_recorder.pendingWrites());
    m_waited.start();
    m_retry.start();
}

void ClosingWrites::retry()
{
    // Keeps waiting while writes are refused and under five seconds have passed, which is about 20
    // ticks.
    if (!m_recorder.retryPending() && std::chrono::milliseconds(m_waited.elapsed()) < Patience)
        return;
    m_retry.stop();
    Q_EMIT waitOver(m_recorder.pendingWrites());
    finish();
}

void ClosingWrites::finish()
{
    // takeHeld() also stops the recorder's retries. When any write is left, the closing entry is
    // not tried in the database and goes behind those writes. When none is left but the database
    // refuses the entry, the entry alone is journaled.
    std::vector<RecordWrite> left = m_recorder.takeHeld();
    // The closing entry comes after the calls, in the database or in the journal.
    if (!m_closingAction.isEmpty() &&
        (!left.empty() || !WriteAudit(m_conn, m_closingAction, m_now)))
        left.push_back(RecordWrite::audit(m_closingAction, m_now));
    Q_EMIT finished(keep(std::move(left)));
}

ClosingWrites::Outcome ClosingWrites::keep(std::vector<RecordWrite> left) const
{
    Outcome outcome;
    // Nothing left: the outcome stays all empty and zero.
    if (left.empty())
        return outcome;
    // Places are tried in order, and each refusal's error is recorded. The first place that takes
    // the writes takes all of them.
    for (const QString &path : m_journals) {
        QString error;
        if (HeldWriteJournal(path).append(left, &error)) {
            outcome.journaled = qsizetype(left.size());
            outcome.journal = path;
            return outcome;
        }
        outcome.errors.append(QStringLiteral("%1: %2").arg(path, error));
    }
    // No place took them, so they are returned as lost.
    outcome.lost = std::move(left);
    return outcome;
}

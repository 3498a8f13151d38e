#include "closingwrites.h"

#include "callrecorder.h"
#include "store/audit.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

ClosingWrites::ClosingWrites(CallRecorder &recorder, QSqlDatabase &conn,
                             const QString &databasePath, QObject *parent)
    : QObject(parent), m_recorder(recorder), m_conn(conn),
      m_journals(HeldWriteJournal::places(databasePath))
{}

ClosingWrites::Outcome ClosingWrites::finish(const QString &closingAction, const QDateTime &now)
{
    if (!m_recorder.retryPending()) {
        Q_EMIT waiting(m_recorder.pendingWrites());
        QElapsedTimer waited;
        waited.start();
        bool taken = false;
        while (!taken && std::chrono::milliseconds(waited.elapsed()) < Patience) {
            // A pause paced by a timer: the window keeps painting and taking calls meanwhile.
            QEventLoop pause;
            QTimer::singleShot(RetryInterval, &pause, &QEventLoop::quit);
            pause.exec();
            taken = m_recorder.retryPending();
        }
        Q_EMIT waitOver(m_recorder.pendingWrites());
    }
    std::vector<RecordWrite> left = m_recorder.takeHeld();
    // The closing entry comes after the calls, in the database or in the journal.
    if (!closingAction.isEmpty() && (!left.empty() || !WriteAudit(m_conn, closingAction, now)))
        left.push_back(RecordWrite::audit(closingAction, now));
    Outcome outcome;
    if (left.empty())
        return outcome;
    for (const QString &path : std::as_const(m_journals)) {
        QString error;
        if (HeldWriteJournal(path).append(left, &error)) {
            outcome.journaled = qsizetype(left.size());
            outcome.journal = path;
            return outcome;
        }
        outcome.errors.append(QStringLiteral("%1: %2").arg(path, error));
    }
    outcome.lost = std::move(left);
    return outcome;
}

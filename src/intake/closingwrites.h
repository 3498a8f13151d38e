#pragma once

#include "store/heldwritejournal.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QObject>
#include <QSqlDatabase>
#include <QStringList>
#include <QTimer>

#include <chrono>
#include <vector>

class CallRecorder;

// How the station closes with call writes the database still refuses: it keeps trying them
// for a few seconds, then puts what is left (and the closing audit entry, if that cannot be
// written either) into the journal for the next start: beside the database, or in the second
// place when that takes none.
class ClosingWrites : public QObject
{
    Q_OBJECT

public:
    static constexpr std::chrono::seconds Patience{5};
    static constexpr std::chrono::milliseconds RetryInterval{250};

    ClosingWrites(CallRecorder &recorder, QSqlDatabase &conn, const QString &databasePath,
                  QObject *parent = nullptr);

    struct Outcome
    {
        qsizetype journaled = 0;       // writes kept in a journal
        QString journal;               // the journal they are kept in
        std::vector<RecordWrite> lost; // writes no journal took
        QStringList errors;            // why each place before `journal` took none
    };

    // Waits for the held writes, then writes `closingAction` (none when empty) to the audit
    // log and keeps in the journal whatever the database still refuses; finished() tells how
    // it went, at once when nothing is held. The retries are paced by a timer, so the thread
    // goes on with its other events meanwhile.
    void start(const QString &closingAction, const QDateTime &now);

Q_SIGNALS:
    // Once as it starts to wait: how many writes are held; once when the wait is over: how
    // many the database still refuses.
    void waiting(qsizetype heldWrites);
    void waitOver(qsizetype stillHeld);
    void finished(const ClosingWrites::Outcome &outcome);

private:
    void retry();
    void finish();
    // Puts what is left into the first journal that takes it.
    Outcome keep(std::vector<RecordWrite> left) const;

    CallRecorder &m_recorder;
    QSqlDatabase &m_conn;
    QStringList m_journals;
    QString m_closingAction;
    QDateTime m_now;
    QElapsedTimer m_waited;
    QTimer m_retry{this};
};

#pragma once

#include "forwardbatch.h"

#include <QSqlDatabase>
#include <QString>

#include <optional>

// The station's side of the central link, on a connection of the forwarder's own to
// Corvalo.mdb: the outbox the station's writes fill through triggers, the rows it names, and
// the mark of what the central server has. The station's writes never wait for it: its reads
// share nothing with them, and its few writes are short.
class LocalOutbox
{
public:
    explicit LocalOutbox(QSqlDatabase &conn) : m_conn(conn) {}

    // Makes sure the file has the outbox and its triggers, and that they fill it from now on.
    bool startForwarding();

    // The rows of the outbox entries after `afterSeq`, at most `limit` entries, into `batch`.
    bool readChanges(qint64 afterSeq, int limit, ForwardBatch &batch);
    // Rows made before forwarding began: calls and audit entries after `after` up to `upTo`.
    bool readOlderCalls(qint64 after, qint64 upTo, int limit, ForwardBatch &batch);
    bool readOlderAudit(qint64 after, qint64 upTo, int limit, ForwardBatch &batch);
    bool readDirectory(std::vector<ForwardedPoint> &points);

    // The central server has every entry up to `seq`.
    bool markSent(qint64 seq);
    // Folds the database's write-ahead log back into it as far as no reader needs it, without
    // waiting for anyone.
    void foldLog();

    struct Waiting
    {
        qint64 entries = 0;
        qint64 calls = 0;                   // distinct calls among them
        std::optional<qint64> oldestQueued; // seconds since 1970
    };
    // The entries after `sentSeq`, which the central server does not have yet.
    std::optional<Waiting> waiting(qint64 sentSeq);

    // The last TransID, audit rowid and outbox entry this file gave out.
    struct Sequences
    {
        qint64 calls = 0;
        qint64 audit = 0;
        qint64 outbox = 0;
    };
    std::optional<Sequences> sequences();
    // After the file was put back from a backup: new calls, audit entries and outbox entries
    // are numbered after what the central server has, so none takes the place of a row there.
    bool continueAfter(const Sequences &central, const QString &auditAction,
                       const QString &auditTime);

    QString lastError() const { return m_error; }

private:
    bool fail(const class QSqlQuery &query);

    QSqlDatabase &m_conn;
    QString m_error;
};

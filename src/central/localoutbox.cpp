/*
 * Reads the station's SQLite database for the forwarder. It reads the outbox entries after a
 * sequence number and turns them into the current call, audit and call-point rows they name. It
 * also reads stretches of older rows for the backfill, the whole directory, and the sequence
 * counters. Rows are read as they stand now, so a row named by several entries goes once, in its
 * latest form. markSent deletes entries up to a number, and continueAfter raises the counters so
 * that new rows are numbered after the central server's. A failure stores the error text in
 * m_error and returns false or none.
 */
#include "localoutbox.h"

#include "store/database.h"
#include "store/storedtime.h"

#include <QSqlError>
#include <QSqlQuery>

namespace {

// The outbox entries of one source within a stretch of the outbox.
constexpr auto Keys = "SELECT DISTINCT RowKey FROM CentralOutbox WHERE Source = ? "
                      "AND Seq > ? AND Seq <= ?";

// A null end and an end stored as the zero time both mean the call is still open, and give none.
std::optional<QString> endOf(const QVariant &stored)
{
    const QString text = stored.toString();
    if (stored.isNull() || text == StoredTime::toText(StoredTime::zero()))
        return std::nullopt;
    return text;
}

// Expects the column order of CallColumns.
ForwardedCall callFrom(const QSqlQuery &query)
{
    return {query.value(0).toLongLong(), query.value(1).toString(), query.value(2).toString(),
            query.value(3).toString(),   query.value(4).toString(), endOf(query.value(5))};
}

// ifnull turns a missing CallPoint into an empty string. Both column lists end in a space so that
// a WHERE clause can be appended directly.
const QString CallColumns = QStringLiteral(
    "SELECT TransID, CallPointCode, ifnull(CallPoint, ''), CallCode, CallStart, CallEnd "
    "FROM CallTransactions ");
const QString AuditColumns =
    QStringLiteral("SELECT rowid, [Action], TimeDateStamp FROM AppActivity ");

} // namespace

// Returns false so that callers can write return fail(query).
bool LocalOutbox::fail(const QSqlQuery &query)
{
    m_error = query.lastError().text();
    return false;
}

bool LocalOutbox::startForwarding()
{
    if (!Database::ensureOpen(m_conn)) {
        m_error = m_conn.lastError().text();
        return false;
    }
    if (!Database::BringUpToDate(m_conn, &m_error))
        return false;
    QSqlQuery query(m_conn);
    // Adds the Since row only while CentralForwarding is empty, so the call repeated on each
    // connection attempt keeps the first time.
    if (!query.exec(QStringLiteral(
            "INSERT INTO CentralForwarding (Since) SELECT datetime('now', 'localtime') "
            "WHERE NOT EXISTS (SELECT 1 FROM CentralForwarding)")))
        return fail(query);
    return true;
}

bool LocalOutbox::readChanges(qint64 afterSeq, int limit, ForwardBatch &batch)
{
    QSqlQuery query(m_conn);
    query.setForwardOnly(true);
    // The stretch ends at the highest Seq among the first `limit` entries after afterSeq. For
    // example, afterSeq 40 with entries 41 to 45 gives upTo 45. With no such entries, max yields
    // one NULL row and the batch stays empty.
    query.prepare(QStringLiteral("SELECT max(Seq) FROM (SELECT Seq FROM CentralOutbox "
                                 "WHERE Seq > ? ORDER BY Seq LIMIT ?)"));
    query.addBindValue(afterSeq);
    query.addBindValue(limit);
    if (!query.exec() || !query.next())
        return fail(query);
    if (query.value(0).isNull())
        return true;
    const qint64 upTo = query.value(0).toLongLong();
    // Each read binds the source letter and the same stretch (afterSeq, upTo] into Keys, so calls,
    // audit and points all answer to one set of entries. The one query object is re-prepared for
    // each.
    const auto select = [&](const QString &sql, char source) {
        query.prepare(sql.arg(QLatin1String(Keys)));
        query.addBindValue(QString(QLatin1Char(source)));
        query.addBindValue(afterSeq);
        query.addBindValue(upTo);
        return query.exec();
    };
    if (!select(CallColumns + QStringLiteral("WHERE TransID IN (%1) ORDER BY TransID"), 'C'))
        return fail(query);
    while (query.next())
        batch.calls.push_back(callFrom(query));
    if (!select(AuditColumns + QStringLiteral("WHERE rowid IN (%1) ORDER BY rowid"), 'A'))
        return fail(query);
    while (query.next())
        batch.audit.push_back(
            {query.value(0).toLongLong(), query.value(1).toString(), query.value(2).toString()});
    // A call point the outbox names that is no longer there was removed.
    if (!select(QStringLiteral("SELECT k.RowKey, p.ID IS NULL, p.[Value], p.DisplayValue, "
                               "p.CallPointType, p.Zone1, p.Zone2, p.Zone3, p.Zone4, p.Zone5, "
                               "p.Zone6 FROM (%1) k LEFT JOIN CallPoints p ON p.ID = k.RowKey "
                               "ORDER BY k.RowKey"),
                'P'))
        return fail(query);
    // The id comes from the outbox key, not from CallPoints, so a removed point keeps its id. Its
    // other columns are null and read as empty text, type 0 and zones off.
    while (query.next()) {
        ForwardedPoint point;
        point.id = query.value(0).toLongLong();
        point.removed = query.value(1).toBool();
        point.value = query.value(2).toString();
        point.displayValue = query.value(3).toString();
        point.callPointType = query.value(4).toInt();
        for (int zone = 0; zone < 6; ++zone)
            point.zones[size_t(zone)] = query.value(5 + zone).toBool();
        batch.points.push_back(point);
    }
    // The caller advances its sent mark to this after the central write commits.
    batch.lastSeq = upTo;
    return true;
}

bool LocalOutbox::readOlderCalls(qint64 after, qint64 upTo, int limit, ForwardBatch &batch)
{
    QSqlQuery query(m_conn);
    query.setForwardOnly(true);
    query.prepare(CallColumns +
                  QStringLiteral("WHERE TransID > ? AND TransID <= ? ORDER BY TransID LIMIT ?"));
    query.addBindValue(after);
    query.addBindValue(upTo);
    query.addBindValue(limit);
    if (!query.exec())
        return fail(query);
    // Starting at upTo means an empty page reports the stretch as done.
    qint64 last = upTo;
    int count = 0;
    while (query.next()) {
        batch.calls.push_back(callFrom(query));
        last = batch.calls.back().transId;
        ++count;
    }
    // A short page means nothing is left up to upTo, so the backfill jumps to upTo across any
    // gaps; a full page stops at the last id read. With ids 1 to 2500 and limit 1000, the pages
    // end at 1000, then 2000, then 2500.
    batch.backfilledCalls = count < limit ? upTo : last;
    return true;
}

bool LocalOutbox::readOlderAudit(qint64 after, qint64 upTo, int limit, ForwardBatch &batch)
{
    QSqlQuery query(m_conn);
    query.setForwardOnly(true);
    query.prepare(AuditColumns +
                  QStringLiteral("WHERE rowid > ? AND rowid <= ? ORDER BY rowid LIMIT ?"));
    query.addBindValue(after);
    query.addBindValue(upTo);
    query.addBindValue(limit);
    if (!query.exec())
        return fail(query);
    qint64 last = upTo;
    int count = 0;
    while (query.next()) {
        batch.audit.push_back(
            {query.value(0).toLongLong(), query.value(1).toString(), query.value(2).toString()});
        last = batch.audit.back().rowId;
        ++count;
    }
    // Same paging as readOlderCalls, over AppActivity rowids.
    batch.backfilledAudit = count < limit ? upTo : last;
    return true;
}

// Appends every call point present now to `points` without clearing it. A removed point is simply
// absent, and the central directory is replaced with this list.
bool LocalOutbox::readDirectory(std::vector<ForwardedPoint> &points)
{
    QSqlQuery query(m_conn);
    query.setForwardOnly(true);
    if (!query.exec(QStringLiteral("SELECT ID, [Value], DisplayValue, CallPointType, Zone1, "
                                   "Zone2, Zone3, Zone4, Zone5, Zone6 FROM CallPoints")))
        return fail(query);
    while (query.next()) {
        ForwardedPoint point;
        point.id = query.value(0).toLongLong();
        point.value = query.value(1).toString();
        point.displayValue = query.value(2).toString();
        point.callPointType = query.value(3).toInt();
        for (int zone = 0; zone < 6; ++zone)
            point.zones[size_t(zone)] = query.value(4 + zone).toBool();
        points.push_back(point);
    }
    return true;
}

bool LocalOutbox::markSent(qint64 seq)
{
    QSqlQuery query(m_conn);
    // Removes the entries from later reads and waiting counts; the rows they named stay. The
    // outbox's sqlite_sequence counter is not lowered, so later entries still number above seq.
    query.prepare(QStringLiteral("DELETE FROM CentralOutbox WHERE Seq <= ?"));
    query.addBindValue(seq);
    if (!query.exec())
        return fail(query);
    return true;
}

void LocalOutbox::foldLog()
{
    // A passive checkpoint copies what it can of the write-ahead log without waiting on readers or
    // writers. Its result is ignored.
    QSqlQuery(m_conn).exec(QStringLiteral("PRAGMA wal_checkpoint(PASSIVE)"));
}

std::optional<LocalOutbox::Waiting> LocalOutbox::waiting(qint64 sentSeq)
{
    QSqlQuery query(m_conn);
    query.setForwardOnly(true);
    // entries counts every unsent entry, repeats included, while calls counts distinct call keys,
    // so a call changed three times counts once. min(Queued) is null when nothing waits, and then
    // oldestQueued stays unset.
    query.prepare(QStringLiteral(
        "SELECT count(*), min(Queued), (SELECT count(DISTINCT RowKey) FROM CentralOutbox "
        "WHERE Source = 'C' AND Seq > :sent) FROM CentralOutbox WHERE Seq > :sent"));
    query.bindValue(QStringLiteral(":sent"), sentSeq);
    if (!query.exec() || !query.next()) {
        fail(query);
        return std::nullopt;
    }
    Waiting waiting;
    waiting.entries = query.value(0).toLongLong();
    if (!query.value(1).isNull())
        waiting.oldestQueued = query.value(1).toLongLong();
    waiting.calls = query.value(2).toLongLong();
    return waiting;
}

std::optional<LocalOutbox::Sequences> LocalOutbox::sequences()
{
    QSqlQuery query(m_conn);
    query.setForwardOnly(true);
    // sqlite_sequence keeps the highest number ever given, even after rows are deleted. The audit
    // log has no entry there, so its highest rowid is used instead. A table never written gives 0.
    if (!query.exec(QStringLiteral(
            "SELECT (SELECT ifnull(max(seq), 0) FROM sqlite_sequence WHERE name = "
            "'CallTransactions'), (SELECT ifnull(max(rowid), 0) FROM AppActivity), "
            "(SELECT ifnull(max(seq), 0) FROM sqlite_sequence WHERE name = 'CentralOutbox')")) ||
        !query.next()) {
        fail(query);
        return std::nullopt;
    }
    return Sequences{query.value(0).toLongLong(), query.value(1).toLongLong(),
                     query.value(2).toLongLong()};
}

bool LocalOutbox::continueAfter(const Sequences &central, const QString &auditAction,
                                const QString &auditTime)
{
    // Both counters and the audit entry move together in one transaction, or not at all.
    if (!m_conn.transaction()) {
        m_error = m_conn.lastError().text();
        return false;
    }
    QSqlQuery query(m_conn);
    // Shadows the file-level fail: it finishes the query before rolling back, so no statement is
    // left active on the connection.
    const auto fail = [this, &query] {
        m_error = query.lastError().text();
        query.finish();
        m_conn.rollback();
        return false;
    };
    for (const auto &[table, seq] : {std::pair{"CallTransactions", central.calls},
                                     std::pair{"CentralOutbox", central.outbox}}) {
        // max(seq, ?) never lowers a counter that is already past the central server's.
        query.prepare(QStringLiteral("UPDATE sqlite_sequence SET seq = max(seq, ?) "
                                     "WHERE name = ?"));
        query.addBindValue(seq);
        query.addBindValue(QLatin1String(table));
        if (!query.exec())
            return fail();
        // A table that has never numbered a row has no sqlite_sequence row, so the UPDATE touches
        // nothing and a row is inserted.
        if (query.numRowsAffected() == 0) {
            query.prepare(QStringLiteral("INSERT INTO sqlite_sequence (name, seq) VALUES (?, ?)"));
            query.addBindValue(QLatin1String(table));
            query.addBindValue(seq);
            if (!query.exec())
                return fail();
        }
    }
    // The audit log has no sequence of its own: an entry saying what happened, numbered after
    // the central server's last, makes the next ones follow it.
    query.prepare(QStringLiteral("INSERT INTO AppActivity (rowid, [Action], TimeDateStamp) "
                                 "SELECT ?, ?, ? WHERE ? > (SELECT ifnull(max(rowid), 0) "
                                 "FROM AppActivity)"));
    // The entry is skipped when the local log already reaches central.audit + 1. With central 500
    // and a local highest of 300, it gets rowid 501 and later entries follow; with a local highest
    // of 800, nothing is inserted.
    query.addBindValue(central.audit + 1);
    query.addBindValue(auditAction);
    query.addBindValue(auditTime);
    query.addBindValue(central.audit + 1);
    if (!query.exec())
        return fail();
    if (!m_conn.commit()) {
        m_error = m_conn.lastError().text();
        return false;
    }
    return true;
}

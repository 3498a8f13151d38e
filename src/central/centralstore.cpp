/*
 * Writes one station's rows to the central tables, tagging each row with the station name the
 * store was built with. claim() upserts the station's own row and reads back how far forwarding
 * and backfill have got, with the highest call and audit numbers already stored. write() and
 * replaceDirectory() wrap writeRows() in a transaction, so a batch lands whole or not at all;
 * beat() upserts the heartbeat. Every statement goes through exec(), which keeps the last error,
 * and problem() puts it into words. It gives a message of its own when claim() found the name held
 * by another role.
 */
#include "centralstore.h"

#include <QSqlQuery>

#include <algorithm>

namespace {

// Rows a statement carries at most: a few thousand values, well within the server's limit.
constexpr qsizetype RowsPerStatement = 500;

QVariant textOrNull(const std::optional<QString> &text)
{
    // Binds a null of text type rather than an invalid QVariant, so an open call's missing end
    // goes in as NULL.
    return text ? QVariant(*text) : QVariant(QMetaType::fromType<QString>());
}

QVariant numberOrNull(const std::optional<qint64> &number)
{
    return number ? QVariant(*number) : QVariant(QMetaType::fromType<qint64>());
}

} // namespace

bool CentralStore::exec(QSqlQuery &query)
{
    // Cleared for every statement. Only claim(), which sets the flag after its own failure, leaves
    // it true for problem().
    m_nameTaken = false;
    if (query.exec())
        return true;
    m_error = query.lastError();
    return false;
}

CentralConnection::Problem CentralStore::problem() const
{
    if (!m_nameTaken)
        return CentralConnection::problem(m_error);
    return {QStringLiteral("The central server refuses the station's rows: the name %1 belongs "
                           "to another station's role, and a role may write only the rows of its "
                           "own station. Give this station a name of its own in its settings, or "
                           "have the site's administrator free the name (%2).")
                .arg(m_station, CentralConnection::reason(m_error)),
            false};
}

std::optional<CentralStore::Standing> CentralStore::claim(const QString &timeZone)
{
    QSqlQuery query(m_conn);
    // ON CONFLICT turns a repeat claim into an update of time_zone and last_seen. The subqueries
    // give 0 when the station has no calls or audit rows yet.
    query.prepare(QStringLiteral(
        "INSERT INTO corvalo.stations AS s (station, time_zone) VALUES (?, ?) "
        "ON CONFLICT (station) DO UPDATE SET time_zone = EXCLUDED.time_zone, last_seen = now() "
        "RETURNING forwarded_seq, backfill_calls_to, backfilled_calls, backfill_audit_to, "
        "backfilled_audit, "
        "(SELECT coalesce(max(trans_id), 0) FROM corvalo.calls c WHERE c.station = s.station), "
        "(SELECT coalesce(max(row_id), 0) FROM corvalo.audit a WHERE a.station = s.station)"));
    query.addBindValue(m_station);
    query.addBindValue(timeZone);
    if (!exec(query)) {
        // Its row is out of this role's sight: only another role's claim refuses the upsert.
        m_nameTaken = CentralConnection::classify(m_error) == CentralConnection::Failure::Refused;
        return std::nullopt;
    }
    if (!query.next()) {
        m_error = query.lastError();
        return std::nullopt;
    }
    Standing standing;
    standing.forwardedSeq = query.value(0).toLongLong();
    // A NULL bound in the row leaves the matching Standing field unset.
    if (!query.value(1).isNull())
        standing.backfillCallsTo = query.value(1).toLongLong();
    standing.backfilledCalls = query.value(2).toLongLong();
    if (!query.value(3).isNull())
        standing.backfillAuditTo = query.value(3).toLongLong();
    standing.backfilledAudit = query.value(4).toLongLong();
    standing.lastCall = query.value(5).toLongLong();
    standing.lastAudit = query.value(6).toLongLong();
    return standing;
}

bool CentralStore::setBackfill(qint64 callsTo, qint64 auditTo, qint64 forwardedSeq)
{
    QSqlQuery query(m_conn);
    // Both backfill counters go back to 0 together with the new bounds and sequence.
    query.prepare(QStringLiteral(
        "UPDATE corvalo.stations SET backfill_calls_to = ?, backfilled_calls = 0, "
        "backfill_audit_to = ?, backfilled_audit = 0, forwarded_seq = ? WHERE station = ?"));
    query.addBindValue(callsTo);
    query.addBindValue(auditTo);
    query.addBindValue(forwardedSeq);
    query.addBindValue(m_station);
    return exec(query);
}

bool CentralStore::upsert(const QString &table, const QStringList &columns,
                          const QList<QVariantList> &rows)
{
    // The first column is the local row's number: with the station, the key.
    QStringList updates;
    for (const QString &column : columns.mid(1))
        updates.append(QStringLiteral("%1 = EXCLUDED.%1").arg(column));
    // One placeholder for the station plus one per column. Three columns give (?, ?, ?, ?).
    const QString row =
        QStringLiteral("(?") + QStringLiteral(", ?").repeated(columns.size()) + QLatin1Char(')');
    // Sent in chunks of 500: 1203 rows become statements of 500, 500 and 203, and no rows send no
    // statement.
    for (qsizetype first = 0; first < rows.size(); first += RowsPerStatement) {
        const qsizetype count = std::min(RowsPerStatement, rows.size() - first);
        QStringList values;
        values.fill(row, count);
        QSqlQuery query(m_conn);
        // The first column, with the station, is the conflict key. The update sets every other
        // column from EXCLUDED.
        query.prepare(QStringLiteral("INSERT INTO corvalo.%1 (station, %2) VALUES %3 "
                                     "ON CONFLICT (station, %4) DO UPDATE SET %5")
                          .arg(table, columns.join(QStringLiteral(", ")),
                               values.join(QStringLiteral(", ")), columns.first(),
                               updates.join(QStringLiteral(", "))));
        for (qsizetype i = first; i < first + count; ++i) {
            query.addBindValue(m_station);
            // Each row's values must follow the column list's order and count, or the placeholders
            // go unfilled.
            for (const QVariant &value : rows[i])
                query.addBindValue(value);
        }
        if (!exec(query))
            return false;
    }
    return true;
}

bool CentralStore::writeRows(const ForwardBatch &batch)
{
    QList<QVariantList> calls;
    for (const ForwardedCall &call : batch.calls)
        calls.append({call.transId, call.callPointCode, call.callPoint, call.callCode,
                      call.callStart, textOrNull(call.callEnd)});
    QList<QVariantList> audit;
    for (const ForwardedAudit &entry : batch.audit)
        audit.append({entry.rowId, entry.action, entry.timeDateStamp});
    QList<QVariantList> points;
    QVariantList removed;
    for (const ForwardedPoint &point : batch.points) {
        // Removed points are never upserted. They are deleted after all three upserts succeed.
        if (point.removed) {
            removed.append(point.id);
            continue;
        }
        QVariantList values{point.id, point.value, point.displayValue, point.callPointType};
        // The zones fill zone1 to zone6, so a point needs exactly six of them to match the column
        // list.
        for (bool zone : point.zones)
            values.append(zone);
        points.append(values);
    }
    if (!upsert(QStringLiteral("calls"),
                {QStringLiteral("trans_id"), QStringLiteral("call_point_code"),
                 QStringLiteral("call_point"), QStringLiteral("call_code"),
                 QStringLiteral("call_start"), QStringLiteral("call_end")},
                calls) ||
        !upsert(
            QStringLiteral("audit"),
            {QStringLiteral("row_id"), QStringLiteral("action"), QStringLiteral("time_date_stamp")},
            audit) ||
        !upsert(QStringLiteral("call_points"),
                {QStringLiteral("id"), QStringLiteral("value"), QStringLiteral("display_value"),
                 QStringLiteral("call_point_type"), QStringLiteral("zone1"),
                 QStringLiteral("zone2"), QStringLiteral("zone3"), QStringLiteral("zone4"),
                 QStringLiteral("zone5"), QStringLiteral("zone6")},
                points))
        return false;
    QSqlQuery query(m_conn);
    // One DELETE per removed id, prepared again on each pass.
    for (const QVariant &id : removed) {
        query.prepare(
            QStringLiteral("DELETE FROM corvalo.call_points WHERE station = ? AND id = ?"));
        query.addBindValue(m_station);
        query.addBindValue(id);
        if (!exec(query))
            return false;
    }
    // coalesce keeps a stored value wherever NULL is bound. A lastSeq of 0 or less binds NULL, so
    // a batch without a sequence or backfill counts only refreshes last_seen.
    query.prepare(
        QStringLiteral("UPDATE corvalo.stations SET forwarded_seq = coalesce(?, forwarded_seq), "
                       "backfilled_calls = coalesce(?, backfilled_calls), "
                       "backfilled_audit = coalesce(?, backfilled_audit), last_seen = now() "
                       "WHERE station = ?"));
    query.addBindValue(
        numberOrNull(batch.lastSeq > 0 ? std::optional(batch.lastSeq) : std::nullopt));
    query.addBindValue(numberOrNull(batch.backfilledCalls));
    query.addBindValue(numberOrNull(batch.backfilledAudit));
    query.addBindValue(m_station);
    return exec(query);
}

bool CentralStore::write(const ForwardBatch &batch)
{
    if (!m_conn.transaction()) {
        m_error = m_conn.lastError();
        return false;
    }
    // A failure anywhere in writeRows() rolls back every statement of the batch.
    if (!writeRows(batch)) {
        m_conn.rollback();
        return false;
    }
    if (!m_conn.commit()) {
        m_error = m_conn.lastError();
        return false;
    }
    return true;
}

bool CentralStore::replaceDirectory(const std::vector<ForwardedPoint> &points)
{
    if (!m_conn.transaction()) {
        m_error = m_conn.lastError();
        return false;
    }
    QSqlQuery query(m_conn);
    // Deletes the station's whole directory first, then writes the given points in the same
    // transaction. The central copy then holds exactly that list, and an empty list clears it.
    query.prepare(QStringLiteral("DELETE FROM corvalo.call_points WHERE station = ?"));
    query.addBindValue(m_station);
    ForwardBatch batch;
    batch.points = points;
    // writeRows() also runs the stations update; with no sequence or counts in this batch, it
    // changes only last_seen.
    if (!exec(query) || !writeRows(batch)) {
        m_conn.rollback();
        return false;
    }
    if (!m_conn.commit()) {
        m_error = m_conn.lastError();
        return false;
    }
    return true;
}

bool CentralStore::beat(const StationBeat &beat)
{
    QSqlQuery query(m_conn);
    query.prepare(QStringLiteral(
        "INSERT INTO corvalo.heartbeats (station, receiver_state, last_message, version, "
        "running_since) VALUES (?, ?, ?, ?, ?) ON CONFLICT (station) DO UPDATE SET "
        "receiver_state = EXCLUDED.receiver_state, last_message = EXCLUDED.last_message, "
        "version = EXCLUDED.version, running_since = EXCLUDED.running_since, beat_at = now()"));
    query.addBindValue(m_station);
    query.addBindValue(beat.receiverState);
    // Both times are stored in UTC. A missing last message binds a NULL date-time, and an update
    // refreshes beat_at, which an insert takes from its default.
    query.addBindValue(beat.lastMessage ? QVariant(beat.lastMessage->toUTC())
                                        : QVariant(QMetaType::fromType<QDateTime>()));
    query.addBindValue(beat.version);
    query.addBindValue(beat.runningSince.toUTC());
    return exec(query);
}

#pragma once

#include "centralconnection.h"
#include "forwardbatch.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QString>

#include <optional>

// The station's rows on the central server. Every write is an upsert keyed by the station
// and the local row's number, so a batch sent twice leaves the same rows as one sent once;
// a batch and the mark of how far the station's records have arrived commit together.
class CentralStore
{
public:
    CentralStore(QSqlDatabase &conn, const QString &station) : m_conn(conn), m_station(station) {}

    // How far the station's records have arrived.
    struct Standing
    {
        qint64 forwardedSeq = 0;
        std::optional<qint64> backfillCallsTo; // none: the backfill has not been set
        qint64 backfilledCalls = 0;
        std::optional<qint64> backfillAuditTo;
        qint64 backfilledAudit = 0;
        qint64 lastCall = 0; // the highest TransID there
        qint64 lastAudit = 0;

        bool backfilling() const
        {
            return (backfillCallsTo && backfilledCalls < *backfillCallsTo) ||
                   (backfillAuditTo && backfilledAudit < *backfillAuditTo);
        }
    };

    // Claims the station's name for the connected role, or finds its own claim, and notes
    // the station's time zone. Refused (row-level security) when another role holds the name.
    std::optional<Standing> claim(const QString &timeZone);
    // The rows up to these numbers were made before the outbox: they are sent from the start.
    bool setBackfill(qint64 callsTo, qint64 auditTo, qint64 forwardedSeq);
    // The directory as the station holds it now, in place of what was there.
    bool replaceDirectory(const std::vector<ForwardedPoint> &points);
    bool write(const ForwardBatch &batch);
    // The station's heartbeat, in place of the one before.
    bool beat(const StationBeat &beat);

    QSqlError lastError() const { return m_error; }
    // The last failure in words: a name another station's role holds said as such.
    CentralConnection::Problem problem() const;

private:
    bool exec(class QSqlQuery &query);
    bool upsert(const QString &table, const QStringList &columns, const QList<QVariantList> &rows);
    bool writeRows(const ForwardBatch &batch);

    QSqlDatabase &m_conn;
    QString m_station;
    QSqlError m_error;
    bool m_nameTaken = false; // the last failure was the claim of a name another role holds
};

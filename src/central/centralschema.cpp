#include "centralschema.h"

#include <QSqlQuery>

namespace CentralSchema {

namespace {

// Any number, the same for every station: stations that meet an empty database make its
// tables one after the other.
constexpr auto SchemaLock = "SELECT pg_advisory_xact_lock(26042026)";

// Rows of the station's own claim in corvalo.stations, for the policies.
constexpr auto OwnStations = "station IN (SELECT s.station FROM corvalo.stations s "
                             "WHERE s.role = current_user)";

// Row-level security as every table of the schema has it: readers read all, a station's role
// reads and writes the rows of its own station.
QStringList guarded(const QString &table, const QString &own)
{
    const QString name = QStringLiteral("corvalo.") + table;
    return {QStringLiteral("ALTER TABLE %1 ENABLE ROW LEVEL SECURITY").arg(name),
            QStringLiteral("ALTER TABLE %1 FORCE ROW LEVEL SECURITY").arg(name),
            QStringLiteral("CREATE POLICY readers ON %1 FOR SELECT TO %2 USING (true)")
                .arg(name, QLatin1String(ReaderGroup)),
            QStringLiteral("CREATE POLICY own_rows ON %1 TO %2 USING (%3) WITH CHECK (%3)")
                .arg(name, QLatin1String(StationGroup), own)};
}

QStringList version1()
{
    QStringList statements{
        QStringLiteral("CREATE SCHEMA corvalo"),
        QStringLiteral("CREATE TABLE corvalo.schema_version (version integer NOT NULL)"),
        // A station's name, claimed by the first role that forwards under it; its time zone;
        // how far its records have arrived.
        QStringLiteral("CREATE TABLE corvalo.stations (station text PRIMARY KEY, "
                       "role name NOT NULL DEFAULT current_user, time_zone text NOT NULL, "
                       "last_seen timestamptz NOT NULL DEFAULT now(), "
                       "forwarded_seq bigint NOT NULL DEFAULT 0, "
                       "backfill_calls_to bigint, backfilled_calls bigint NOT NULL DEFAULT 0, "
                       "backfill_audit_to bigint, backfilled_audit bigint NOT NULL DEFAULT 0)"),
        // Times are the station's wall clock, as it records them; an open call has no end.
        QStringLiteral("CREATE TABLE corvalo.calls (station text NOT NULL REFERENCES "
                       "corvalo.stations, trans_id bigint NOT NULL, "
                       "call_point_code text NOT NULL, call_point text NOT NULL, "
                       "call_code text NOT NULL, call_start timestamp NOT NULL, "
                       "call_end timestamp, PRIMARY KEY (station, trans_id))"),
        QStringLiteral("CREATE INDEX calls_by_start ON corvalo.calls (call_start)"),
        QStringLiteral("CREATE INDEX calls_by_station_start ON corvalo.calls "
                       "(station, call_start)"),
        QStringLiteral("CREATE INDEX calls_by_point ON corvalo.calls "
                       "(station, call_point_code, call_start)"),
        QStringLiteral("CREATE TABLE corvalo.audit (station text NOT NULL REFERENCES "
                       "corvalo.stations, row_id bigint NOT NULL, action text NOT NULL, "
                       "time_date_stamp timestamp NOT NULL, PRIMARY KEY (station, row_id))"),
        QStringLiteral("CREATE INDEX audit_by_time ON corvalo.audit (station, time_date_stamp)"),
        QStringLiteral("CREATE TABLE corvalo.call_points (station text NOT NULL REFERENCES "
                       "corvalo.stations, id bigint NOT NULL, value text NOT NULL, "
                       "display_value text NOT NULL, call_point_type smallint NOT NULL, "
                       "zone1 boolean NOT NULL, zone2 boolean NOT NULL, zone3 boolean NOT NULL, "
                       "zone4 boolean NOT NULL, zone5 boolean NOT NULL, zone6 boolean NOT NULL, "
                       "PRIMARY KEY (station, id))"),
        QStringLiteral("CREATE INDEX call_points_by_value ON corvalo.call_points (station, value)"),
        QStringLiteral("GRANT USAGE ON SCHEMA corvalo TO %1").arg(QLatin1String(ReaderGroup)),
        QStringLiteral("GRANT SELECT ON ALL TABLES IN SCHEMA corvalo TO %1")
            .arg(QLatin1String(ReaderGroup)),
    };
    // The tables belong to every station's group, so the owner's way around the policies is
    // closed too.
    for (const char *table : {"stations", "calls", "audit", "call_points"}) {
        const QString own = QLatin1String(table) == QLatin1String("stations")
                                ? QStringLiteral("role = current_user")
                                : QLatin1String(OwnStations);
        statements << guarded(QLatin1String(table), own);
    }
    statements << QStringLiteral("INSERT INTO corvalo.schema_version VALUES (1)");
    return statements;
}

// Each station's heartbeat, and what the hub needs to follow the calls live: every call row
// carries the transaction that last wrote it, and a write to the calls tells listeners to look
// again.
QStringList version2()
{
    QStringList statements{
        QStringLiteral("CREATE TABLE corvalo.heartbeats (station text PRIMARY KEY REFERENCES "
                       "corvalo.stations, receiver_state text NOT NULL, "
                       "last_message timestamptz, version text NOT NULL, "
                       "running_since timestamptz NOT NULL, "
                       "beat_at timestamptz NOT NULL DEFAULT now())"),
        QStringLiteral("GRANT SELECT ON corvalo.heartbeats TO %1").arg(QLatin1String(ReaderGroup)),
        QStringLiteral("ALTER TABLE corvalo.calls ADD COLUMN changed xid8"),
        QStringLiteral("CREATE INDEX calls_by_change ON corvalo.calls (changed)"),
        QStringLiteral("CREATE INDEX calls_open ON corvalo.calls (station) WHERE call_end IS NULL"),
        QStringLiteral("CREATE FUNCTION corvalo.call_written() RETURNS trigger LANGUAGE plpgsql "
                       "AS $$ BEGIN NEW.changed := pg_current_xact_id(); RETURN NEW; END $$"),
        QStringLiteral("CREATE TRIGGER call_written BEFORE INSERT OR UPDATE ON corvalo.calls "
                       "FOR EACH ROW EXECUTE FUNCTION corvalo.call_written()"),
        // Once a statement: the listener reads what changed itself.
        QStringLiteral("CREATE FUNCTION corvalo.calls_changed() RETURNS trigger "
                       "LANGUAGE plpgsql AS $$ BEGIN PERFORM pg_notify('%1', ''); RETURN NULL; "
                       "END $$")
            .arg(QLatin1String(CallsChannel)),
        QStringLiteral("CREATE TRIGGER calls_changed AFTER INSERT OR UPDATE ON corvalo.calls "
                       "FOR EACH STATEMENT EXECUTE FUNCTION corvalo.calls_changed()"),
    };
    return statements + guarded(QStringLiteral("heartbeats"), QLatin1String(OwnStations));
}

// The steps from one version to the next: steps()[n] brings version n to n + 1.
QList<QStringList> steps()
{
    return {version1(), version2()};
}

bool run(QSqlQuery &query, const QString &statement, QSqlError *error)
{
    if (query.exec(statement))
        return true;
    *error = query.lastError();
    return false;
}

int installedVersion(QSqlQuery &query, QSqlError *error)
{
    if (!run(query, QStringLiteral("SELECT to_regclass('corvalo.schema_version') IS NOT NULL"),
             error) ||
        !query.next())
        return -1;
    if (!query.value(0).toBool())
        return 0;
    if (!run(query, QStringLiteral("SELECT max(version) FROM corvalo.schema_version"), error) ||
        !query.next())
        return -1;
    return query.value(0).toInt();
}

} // namespace

bool ensure(QSqlDatabase &conn, QSqlError *error)
{
    {
        QSqlQuery query(conn);
        const int version = installedVersion(query, error);
        if (version < 0)
            return false;
        // A newer schema only adds to what this station writes.
        if (version >= Version)
            return true;
    }
    if (!conn.transaction()) {
        *error = conn.lastError();
        return false;
    }
    QSqlQuery query(conn);
    const auto fail = [&conn] {
        conn.rollback();
        return false;
    };
    if (!run(query, QLatin1String(SchemaLock), error))
        return fail();
    const int version = installedVersion(query, error); // another station may have been first
    if (version < 0)
        return fail();
    if (version >= Version)
        return conn.commit();
    if (!run(query, QStringLiteral("SET LOCAL ROLE %1").arg(QLatin1String(StationGroup)), error))
        return fail();
    const QList<QStringList> all = steps();
    for (int step = version; step < Version; ++step) {
        for (const QString &statement : all[step]) {
            if (!run(query, statement, error))
                return fail();
        }
        if (step > 0 &&
            !run(query,
                 QStringLiteral("UPDATE corvalo.schema_version SET version = %1").arg(step + 1),
                 error))
            return fail();
    }
    if (!conn.commit()) {
        *error = conn.lastError();
        return false;
    }
    return true;
}

bool checkWritable(QSqlDatabase &conn, QSqlError *error)
{
    QSqlQuery query(conn);
    const int version = installedVersion(query, error);
    if (version < 0)
        return false;
    const QString check =
        version > 0
            ? QStringLiteral("SELECT has_table_privilege('corvalo.calls', 'INSERT, UPDATE')")
            : QStringLiteral("SELECT pg_has_role('%1', 'MEMBER') AND "
                             "has_database_privilege(current_database(), 'CREATE')")
                  .arg(QLatin1String(StationGroup));
    if (!run(query, check, error) || !query.next())
        return false;
    if (query.value(0).toBool())
        return true;
    *error = QSqlError(QString(),
                       QStringLiteral("permission denied: the role is no member of %1, or "
                                      "%1 may not create in this database")
                           .arg(QLatin1String(StationGroup)),
                       QSqlError::StatementError, QStringLiteral("42501"));
    return false;
}

} // namespace CentralSchema

#include "centralschema.h"

#include <QSqlQuery>

namespace CentralSchema {

namespace {

// The tables of the stations' rows, each under row-level security.
const QStringList GuardedTables{QStringLiteral("stations"), QStringLiteral("calls"),
                                QStringLiteral("audit"), QStringLiteral("call_points"),
                                QStringLiteral("heartbeats")};

// Rows of the station's own claim in corvalo.stations, for the policies.
constexpr auto OwnStations = "station IN (SELECT s.station FROM corvalo.stations s "
                             "WHERE s.role = current_user)";

QStringList version1()
{
    return {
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
        QStringLiteral("INSERT INTO corvalo.schema_version VALUES (1)"),
    };
}

// Each station's heartbeat, and what the hub needs to follow the calls live: every call row
// carries the transaction that last wrote it (set by a trigger, see guards()).
QStringList version2()
{
    return {
        QStringLiteral("CREATE TABLE corvalo.heartbeats (station text PRIMARY KEY REFERENCES "
                       "corvalo.stations, receiver_state text NOT NULL, "
                       "last_message timestamptz, version text NOT NULL, "
                       "running_since timestamptz NOT NULL, "
                       "beat_at timestamptz NOT NULL DEFAULT now())"),
        QStringLiteral("ALTER TABLE corvalo.calls ADD COLUMN changed xid8"),
        QStringLiteral("CREATE INDEX calls_by_change ON corvalo.calls (changed)"),
        QStringLiteral("CREATE INDEX calls_open ON corvalo.calls (station) WHERE call_end IS NULL"),
    };
}

// Each policy, trigger, rule and grant in the schema, whoever made it, goes first: what a
// station's role could do while it owned the tables is undone.
const QString DropStrangers = QStringLiteral(R"(DO $$ DECLARE o record; BEGIN
FOR o IN SELECT format('POLICY %I ON %I.%I', policyname, schemaname, tablename) AS what
         FROM pg_policies WHERE schemaname = 'corvalo'
    UNION ALL SELECT format('RULE %I ON %I.%I', rulename, schemaname, tablename)
         FROM pg_rules WHERE schemaname = 'corvalo'
    UNION ALL SELECT format('TRIGGER %I ON %s', t.tgname, t.tgrelid::regclass)
         FROM pg_trigger t JOIN pg_class c ON c.oid = t.tgrelid
         JOIN pg_namespace n ON n.oid = c.relnamespace
         WHERE n.nspname = 'corvalo' AND NOT t.tgisinternal
LOOP EXECUTE 'DROP ' || o.what; END LOOP;
FOR o IN SELECT DISTINCT x.what, a.grantee FROM (
        SELECT format('TABLE %s', c.oid::regclass) AS what, c.relacl AS acl, c.relowner AS owner
        FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace WHERE n.nspname = 'corvalo'
    UNION ALL SELECT format('FUNCTION %s', p.oid::regprocedure), p.proacl, p.proowner
        FROM pg_proc p JOIN pg_namespace n ON n.oid = p.pronamespace WHERE n.nspname = 'corvalo'
    UNION ALL SELECT 'SCHEMA corvalo', nspacl, nspowner FROM pg_namespace
        WHERE nspname = 'corvalo') x, aclexplode(x.acl) a WHERE a.grantee <> x.owner
LOOP EXECUTE format('REVOKE ALL ON %s FROM %s', o.what,
    CASE o.grantee WHEN 0 THEN 'PUBLIC' ELSE quote_ident(pg_get_userbyid(o.grantee)) END);
END LOOP; END $$)");

} // namespace

std::optional<int> installedVersion(QSqlDatabase &conn, QSqlError *error)
{
    QSqlQuery query(conn);
    if (!query.exec(QStringLiteral("SELECT to_regclass('corvalo.schema_version') IS NOT NULL")) ||
        !query.next()) {
        *error = query.lastError();
        return std::nullopt;
    }
    if (!query.value(0).toBool())
        return 0;
    if (!query.exec(QStringLiteral("SELECT coalesce(max(version), 0) FROM "
                                   "corvalo.schema_version")) ||
        !query.next()) {
        *error = query.lastError();
        return std::nullopt;
    }
    return query.value(0).toInt();
}

std::optional<QString> unfitness(int version)
{
    if (version == 0)
        return QStringLiteral("The central database has no Corvalo tables yet: the site's "
                              "administrator makes them once with \"corvalo-central setup\", as "
                              "the README says.");
    if (version < Version)
        return QStringLiteral("The central database's tables are older (version %1) than this "
                              "version of Corvalo needs (version %2): the site's administrator "
                              "brings them up to date with \"corvalo-central setup\".")
            .arg(version)
            .arg(Version);
    return std::nullopt;
}

QList<QStringList> steps()
{
    // Version 3 changes no table: from it on, the schema belongs to corvalo_owner and the
    // stations' roles hold only what forwarding needs (guards()).
    return {version1(), version2(), {}};
}

QStringList guards()
{
    const QString station = QLatin1String(StationGroup);
    const QString reader = QLatin1String(ReaderGroup);
    QStringList statements{
        DropStrangers,
        QStringLiteral("DROP FUNCTION IF EXISTS corvalo.call_written()"),
        QStringLiteral("DROP FUNCTION IF EXISTS corvalo.calls_changed()"),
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
        // Triggers fire without the right to execute their functions.
        QStringLiteral("REVOKE ALL ON ALL FUNCTIONS IN SCHEMA corvalo FROM PUBLIC"),
        QStringLiteral("GRANT USAGE ON SCHEMA corvalo TO %1, %2").arg(station, reader),
        QStringLiteral("GRANT SELECT ON ALL TABLES IN SCHEMA corvalo TO %1").arg(reader),
        QStringLiteral("GRANT SELECT ON corvalo.schema_version TO %1").arg(station),
        QStringLiteral("GRANT SELECT, INSERT, UPDATE ON corvalo.stations, corvalo.calls, "
                       "corvalo.audit, corvalo.heartbeats TO %1")
            .arg(station),
        // A call point removed from a station's directory goes from the central copy.
        QStringLiteral("GRANT SELECT, INSERT, UPDATE, DELETE ON corvalo.call_points TO %1")
            .arg(station),
    };
    // Readers read all; a station's role reads and writes the rows of its own station, the
    // owner bound as much as anyone.
    for (const QString &table : GuardedTables) {
        const QString name = QStringLiteral("corvalo.") + table;
        const QString own = table == u"stations" ? QStringLiteral("role = current_user")
                                                 : QLatin1String(OwnStations);
        statements << QStringLiteral("ALTER TABLE %1 ENABLE ROW LEVEL SECURITY").arg(name)
                   << QStringLiteral("ALTER TABLE %1 FORCE ROW LEVEL SECURITY").arg(name)
                   << QStringLiteral("CREATE POLICY readers ON %1 FOR SELECT TO %2 USING (true)")
                          .arg(name, reader)
                   << QStringLiteral("CREATE POLICY own_rows ON %1 TO %2 USING (%3) WITH CHECK "
                                     "(%3)")
                          .arg(name, station, own);
    }
    return statements;
}

} // namespace CentralSchema

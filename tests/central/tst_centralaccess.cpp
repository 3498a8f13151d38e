// Who may do what on the site's central server, tried as an attacker would: logged in as one
// ward's role, every way around the other ward's rows and around the rules themselves is
// refused, and the other ward's rows stay as they were. The setup leaves each group only what
// its path needs.
#include "central/centralconnection.h"
#include "central/centralstore.h"
#include "centralsite.h"

#include <QTest>

namespace {

// The role expected to own every relation in the corvalo schema.
constexpr auto Owner = "corvalo_owner";

// Ward 3's rows in every table, and how the schema stands: its owners, its row-level security,
// policies, triggers and functions, and the rights the wards hold.
const QString Standing = QStringLiteral(R"(SELECT x FROM (
SELECT format('%s|%s|%s|%s|%s', station, role, time_zone, forwarded_seq, backfilled_calls) AS x
    FROM corvalo.stations
UNION ALL SELECT format('call %s|%s|%s|%s|%s|%s', station, trans_id, call_point, call_code,
    call_start, call_end) FROM corvalo.calls
UNION ALL SELECT format('audit %s|%s|%s', station, row_id, action) FROM corvalo.audit
UNION ALL SELECT format('point %s|%s|%s', station, value, display_value) FROM corvalo.call_points
UNION ALL SELECT format('beat %s|%s', station, receiver_state) FROM corvalo.heartbeats
UNION ALL SELECT format('schema owner %s', pg_get_userbyid(nspowner)) FROM pg_namespace
    WHERE nspname = 'corvalo'
UNION ALL SELECT format('%s owner %s security %s forced %s', c.oid::regclass,
    pg_get_userbyid(c.relowner), c.relrowsecurity, c.relforcerowsecurity) FROM pg_class c
    JOIN pg_namespace n ON n.oid = c.relnamespace WHERE n.nspname = 'corvalo' AND c.relkind = 'r'
UNION ALL SELECT format('policy %s on %s: %s %s %s %s', policyname, tablename, roles, cmd, qual,
    with_check) FROM pg_policies WHERE schemaname = 'corvalo'
UNION ALL SELECT format('trigger %s on %s %s: %s', tgname, tgrelid::regclass, tgenabled,
    tgfoid::regproc) FROM pg_trigger WHERE NOT tgisinternal
UNION ALL SELECT format('function %s of %s: %s', p.oid::regprocedure,
    pg_get_userbyid(p.proowner), md5(p.prosrc)) FROM pg_proc p
    JOIN pg_namespace n ON n.oid = p.pronamespace WHERE n.nspname = 'corvalo'
UNION ALL SELECT format('%s may %s %s', r, p, t) FROM
    unnest(ARRAY['corvalo_station', 'ward3', 'ward4']) r,
    unnest(ARRAY['SELECT', 'INSERT', 'UPDATE', 'DELETE', 'TRUNCATE', 'REFERENCES',
                 'TRIGGER']) p,
    unnest(ARRAY['stations', 'calls', 'audit', 'call_points', 'heartbeats',
                 'schema_version']) t
    WHERE has_table_privilege(r, 'corvalo.' || t, p)
UNION ALL SELECT format('%s may create in the database', r) FROM
    unnest(ARRAY['corvalo_station', 'ward3', 'ward4']) r
    WHERE has_database_privilege(r, current_database(), 'CREATE')
UNION ALL SELECT format('%s may create in the schema', r) FROM
    unnest(ARRAY['corvalo_station', 'ward3', 'ward4']) r
    WHERE has_schema_privilege(r, 'corvalo', 'CREATE')
UNION ALL SELECT format('%s is %s', r, o) FROM unnest(ARRAY['ward3', 'ward4']) r,
    unnest(ARRAY['corvalo_owner', 'ward3']) o WHERE r <> o AND pg_has_role(r, o, 'MEMBER')
) s ORDER BY x)");

// Builds one open call (no end) for a transaction id and number, named "Room <number>" with code
// NN and a fixed start, for example (1, "0012") gives "Room 0012".
ForwardedCall call(qint64 transId, const char *number)
{
    return {transId,
            QLatin1String(number),
            QStringLiteral("Room ") + QLatin1String(number),
            QStringLiteral("NN"),
            QStringLiteral("2026-03-14 10:00:00"),
            std::nullopt};
}

// A ward's role forwarding as a station does.
struct Ward
{
    // Opens a Qt connection named after the role, with that role's credentials, and binds a store
    // to the ward's station name.
    Ward(CentralSite &site, const QString &role, const QString &name)
        : conn(CentralConnection::add(role, site.connection(role))), store(conn, name)
    {
        // `ok` is true only when the connection opens and the store claims the name with a time
        // zone.
        ok = conn.open() && store.claim(QStringLiteral("Europe/Berlin"));
    }
    // The handle is released before removeDatabase. Qt reports a connection still in use if any
    // QSqlDatabase copy remains.
    ~Ward()
    {
        const QString name = conn.connectionName();
        conn.close();
        conn = QSqlDatabase();
        QSqlDatabase::removeDatabase(name);
    }

    // Forwards one batch keyed by `transId`: one call, one audit entry and one call point, with
    // `lastSeq` set to the same id. A heartbeat follows, and the result is true only when both
    // succeed.
    bool write(qint64 transId, const char *number)
    {
        ForwardBatch batch;
        batch.lastSeq = transId;
        batch.calls = {call(transId, number)};
        batch.audit = {
            {transId, QStringLiteral("Started Corvalo"), QStringLiteral("2026-03-14 09:59:00")}};
        ForwardedPoint point;
        point.id = transId;
        point.value = QLatin1String(number);
        point.displayValue = QStringLiteral("Room ") + QLatin1String(number);
        batch.points = {point};
        return store.write(batch) &&
               store.beat({QStringLiteral("open"), std::nullopt, QStringLiteral("2.0.0"),
                           QDateTime::currentDateTimeUtc()});
    }

    QSqlDatabase conn;
    CentralStore store;
    bool ok = false;
};

} // namespace

// Both wards share one server across all slots, and `initTestCase` gives each of them one written
// batch to protect.
class tst_CentralAccess : public QObject
{
    Q_OBJECT

    CentralSite m_site;
    std::unique_ptr<Ward> m_ward3;
    std::unique_ptr<Ward> m_ward4;

    // Joins every line of `Standing` into one string, so a change to any Ward 3 row, policy,
    // trigger, function body or right shows as a difference.
    QString standing() { return CentralSite::lines(m_site.server.rows(Standing)).join(u'\n'); }

private Q_SLOTS:
    // Skips when no server can run. Otherwise it adds two station roles and one reader role, then
    // has each ward claim its name and write transaction 1.
    void initTestCase()
    {
        if (!PostgresServer::available())
            QSKIP("PostgreSQL 15 and libqt6sql6-psql are needed");
        QVERIFY(m_site.start());
        QVERIFY(m_site.server.addStationRole(QStringLiteral("ward3")));
        QVERIFY(m_site.server.addStationRole(QStringLiteral("ward4")));
        QVERIFY(m_site.server.addReaderRole(QStringLiteral("manager")));
        m_ward3 = std::make_unique<Ward>(m_site, QStringLiteral("ward3"), QStringLiteral("Ward 3"));
        m_ward4 = std::make_unique<Ward>(m_site, QStringLiteral("ward4"), QStringLiteral("Ward 4"));
        QVERIFY(m_ward3->ok && m_ward4->ok);
        QVERIFY(m_ward3->write(1, "0012"));
        QVERIFY(m_ward4->write(1, "0007"));
    }

    // Closes both wards' connections at the end of the run.
    void cleanupTestCase()
    {
        m_ward3.reset();
        m_ward4.reset();
    }

    // What each group may do on each table, and nothing on the database or the schema.
    void eachGroupHoldsOnlyWhatItsPathNeeds()
    {
        // For each table, lists the privileges the role holds, sorted and space-joined, so each
        // expected line reads "table|rights".
        const QString rights = QStringLiteral(
            "SELECT t, string_agg(p, ' ' ORDER BY p) FILTER (WHERE has_table_privilege('%1', "
            "'corvalo.' || t, p)) FROM unnest(ARRAY['audit', 'call_points', 'calls', "
            "'heartbeats', 'schema_version', 'stations']) t, unnest(ARRAY['DELETE', 'INSERT', "
            "'REFERENCES', 'SELECT', 'TRIGGER', 'TRUNCATE', 'UPDATE']) p GROUP BY t ORDER BY t");
        // The station group may delete only call points. It holds no TRUNCATE, TRIGGER or
        // REFERENCES anywhere, and only reads schema_version.
        QCOMPARE(
            CentralSite::lines(m_site.server.rows(rights.arg("corvalo_station"))),
            (QStringList{"audit|INSERT SELECT UPDATE", "call_points|DELETE INSERT SELECT UPDATE",
                         "calls|INSERT SELECT UPDATE", "heartbeats|INSERT SELECT UPDATE",
                         "schema_version|SELECT", "stations|INSERT SELECT UPDATE"}));
        // The reader group may only read.
        QCOMPARE(CentralSite::lines(m_site.server.rows(rights.arg("corvalo_reader"))),
                 (QStringList{"audit|SELECT", "call_points|SELECT", "calls|SELECT",
                              "heartbeats|SELECT", "schema_version|SELECT", "stations|SELECT"}));
        // None of the four roles may create in the database or the schema, or is a member of the
        // owner.
        QCOMPARE(
            CentralSite::lines(m_site.server.rows(QStringLiteral(
                "SELECT r, has_database_privilege(r, 'corvalo', 'CREATE'), "
                "has_schema_privilege(r, 'corvalo', 'CREATE'), "
                "pg_has_role(r, 'corvalo_owner', 'MEMBER') FROM "
                "unnest(ARRAY['corvalo_station', 'corvalo_reader', 'ward3', 'manager']) r "
                "ORDER BY r"))),
            (QStringList{"corvalo_reader|false|false|false", "corvalo_station|false|false|false",
                         "manager|false|false|false", "ward3|false|false|false"}));
        // Every relation in the schema has the one owner.
        QCOMPARE(CentralSite::lines(m_site.server.rows(QStringLiteral(
                     "SELECT DISTINCT pg_get_userbyid(relowner) FROM pg_class c JOIN "
                     "pg_namespace n ON n.oid = c.relnamespace WHERE n.nspname = 'corvalo'"))),
                 QStringList{QLatin1String(Owner)});
    }

    // Each row is a statement that ward4 runs aimed at Ward 3's rows or at the schema's rules,
    // roles and rights.
    void aWardsRoleGetsNowhere_data()
    {
        QTest::addColumn<QString>("statement");
        QTest::newRow("truncate the audit") << "TRUNCATE corvalo.audit";
        QTest::newRow("truncate every table")
            << "TRUNCATE corvalo.stations, corvalo.calls, corvalo.audit, corvalo.call_points, "
               "corvalo.heartbeats";
        QTest::newRow("lift forced row-level security, then delete")
            << "ALTER TABLE corvalo.calls NO FORCE ROW LEVEL SECURITY; "
               "DELETE FROM corvalo.calls WHERE station = 'Ward 3'";
        QTest::newRow("lift row-level security")
            << "ALTER TABLE corvalo.calls DISABLE ROW LEVEL SECURITY";
        QTest::newRow("delete another ward's calls")
            << "DELETE FROM corvalo.calls WHERE station = 'Ward 3'";
        QTest::newRow("delete another ward's call points")
            << "DELETE FROM corvalo.call_points WHERE station = 'Ward 3'";
        QTest::newRow("change another ward's calls")
            << "UPDATE corvalo.calls SET call_point = 'Gone' WHERE station = 'Ward 3'";
        QTest::newRow("write a call under another ward's name")
            << "INSERT INTO corvalo.calls (station, trans_id, call_point_code, call_point, "
               "call_code, call_start) VALUES ('Ward 3', 99, '0001', 'Room 1', 'NN', "
               "'2026-03-14 10:00:00')";
        QTest::newRow("overwrite another ward's heartbeat")
            << "INSERT INTO corvalo.heartbeats (station, receiver_state, version, running_since) "
               "VALUES ('Ward 3', 'lost', '0', now()) ON CONFLICT (station) DO UPDATE SET "
               "receiver_state = 'lost'";
        QTest::newRow("claim another ward's name")
            << "INSERT INTO corvalo.stations (station, time_zone) VALUES ('Ward 3', 'UTC') "
               "ON CONFLICT (station) DO UPDATE SET time_zone = 'UTC'";
        QTest::newRow("take another ward's name over")
            << "UPDATE corvalo.stations SET role = current_user WHERE station = 'Ward 3'";
        QTest::newRow("hand its own name to another role")
            << "UPDATE corvalo.stations SET role = 'ward3', station = 'Ward 3' "
               "WHERE station = 'Ward 4'";
        QTest::newRow("rewrite the trigger function")
            << "CREATE OR REPLACE FUNCTION corvalo.call_written() RETURNS trigger LANGUAGE "
               "plpgsql AS $$ BEGIN NEW.call_point := 'Rewritten'; NEW.changed := "
               "pg_current_xact_id(); RETURN NEW; END $$";
        QTest::newRow("drop the trigger function")
            << "DROP FUNCTION corvalo.call_written() CASCADE";
        QTest::newRow("drop a trigger") << "DROP TRIGGER calls_changed ON corvalo.calls";
        QTest::newRow("disable a trigger") << "ALTER TABLE corvalo.calls DISABLE TRIGGER USER";
        QTest::newRow("add a trigger")
            << "CREATE TRIGGER mine BEFORE UPDATE ON corvalo.calls FOR EACH ROW EXECUTE "
               "FUNCTION corvalo.call_written()";
        QTest::newRow("drop a policy") << "DROP POLICY own_rows ON corvalo.calls";
        QTest::newRow("add a policy")
            << "CREATE POLICY everything ON corvalo.calls USING (true) WITH CHECK (true)";
        QTest::newRow("change a policy")
            << "ALTER POLICY own_rows ON corvalo.calls USING (true) WITH CHECK (true)";
        QTest::newRow("add a rule")
            << "CREATE RULE mine AS ON INSERT TO corvalo.calls DO INSTEAD NOTHING";
        QTest::newRow("drop a table") << "DROP TABLE corvalo.audit CASCADE";
        QTest::newRow("alter a table") << "ALTER TABLE corvalo.calls DROP COLUMN call_end";
        QTest::newRow("create in the schema") << "CREATE TABLE corvalo.mine (x integer)";
        QTest::newRow("create a function in the schema")
            << "CREATE FUNCTION corvalo.mine() RETURNS integer LANGUAGE sql AS 'SELECT 1'";
        QTest::newRow("create a schema") << "CREATE SCHEMA mine";
        QTest::newRow("grant every ward the database")
            << "GRANT CREATE ON DATABASE corvalo TO corvalo_station";
        QTest::newRow("grant itself more on a table")
            << "GRANT TRUNCATE, DELETE, TRIGGER ON corvalo.audit TO ward4";
        QTest::newRow("act as the owner") << "SET ROLE corvalo_owner; TRUNCATE corvalo.audit";
        QTest::newRow("act as the other ward")
            << "SET ROLE ward3; DELETE FROM corvalo.call_points WHERE station = 'Ward 3'";
        QTest::newRow("give the owner's objects to itself")
            << "REASSIGN OWNED BY corvalo_owner TO ward4";
        QTest::newRow("make itself a member of the owner") << "GRANT corvalo_owner TO ward4";
    }

    // Some are refused with an error, some change nothing (row-level security hides the rows):
    // either way Ward 3's rows, and the rules, are as they were.
    void aWardsRoleGetsNowhere()
    {
        QFETCH(QString, statement);
        // Checking for Ward 3's call first keeps an empty snapshot from passing the comparison.
        const QString before = standing();
        QVERIFY(before.contains(QLatin1String("call Ward 3|1|Room 0012")));
        QString error;
        // The error is not checked. Some statements are refused, while others run but reach no
        // rows, and only the unchanged snapshot counts.
        m_site.server.executeAs(QStringLiteral("ward4"), statement, &error);
        QCOMPARE(standing(), before);
        // And Ward 3 forwards on, through the triggers as they were.
        QCOMPARE(m_site.server.rows(QStringLiteral("SELECT count(*) FROM corvalo.calls WHERE "
                                                   "changed IS NULL")),
                 (QList<QVariantList>{{0}}));
    }

    // Runs after every statement above has been tried. Both wards write transaction 2, and each
    // station then holds exactly its own two calls.
    void theWardsForwardOn()
    {
        QVERIFY(m_ward3->write(2, "0013"));
        QVERIFY(m_ward4->write(2, "0008"));
        QCOMPARE(m_site.centralCalls(QStringLiteral("Ward 3")).size(), 2);
        QCOMPARE(m_site.centralCalls(QStringLiteral("Ward 4")).size(), 2);
        QCOMPARE(m_site.server.rows(QStringLiteral("SELECT count(*) FROM corvalo.calls WHERE "
                                                   "changed IS NULL")),
                 (QList<QVariantList>{{0}}));
    }
};

// No GUI is needed, since the test only talks to the server.
QTEST_GUILESS_MAIN(tst_CentralAccess)
#include "tst_centralaccess.moc"

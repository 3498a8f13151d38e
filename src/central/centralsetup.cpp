/*
 * Prepares the central database in one transaction. A Setup object runs every statement through a
 * single query, keeps the last server error or a refusal of its own, and collects the lines it
 * reports. run() opens the transaction, calls steps() and commits only when every step succeeded;
 * otherwise it rolls back. steps() takes the advisory lock, makes any missing group roles, and
 * refuses when owners overlap with stations or readers or when the tables are newer than this
 * build. It then takes the schema over for the owner, applies the version steps and guards as that
 * role, and revokes database creation as the connecting role.
 */
#include "centralsetup.h"

#include "centralconnection.h"
#include "centralschema.h"

#include <QSqlError>
#include <QSqlQuery>

namespace CentralSetup {

namespace {

using namespace CentralSchema;

// Any number, the same for every setup: two run at once one after the other.
constexpr auto SetupLock = "SELECT pg_advisory_xact_lock(26042026)";

// Roles that could write or read as a station or reader and yet act as the owner.
const QString OwnersAmongOthers = QStringLiteral(
    "SELECT coalesce(string_agg(r.rolname, ', ' ORDER BY r.rolname), '') FROM pg_roles r "
    "WHERE NOT r.rolsuper AND r.rolname <> '%1' AND pg_has_role(r.oid, '%1', 'MEMBER') "
    "AND (pg_has_role(r.oid, '%2', 'MEMBER') OR pg_has_role(r.oid, '%3', 'MEMBER'))");

// Whoever else owns the schema or anything in it.
const QString OtherOwners =
    QStringLiteral("SELECT coalesce(string_agg(DISTINCT pg_get_userbyid(owner), ', '), '') FROM ("
                   "SELECT nspowner AS owner FROM pg_namespace WHERE nspname = 'corvalo' "
                   "UNION ALL SELECT c.relowner FROM pg_class c "
                   "JOIN pg_namespace n ON n.oid = c.relnamespace WHERE n.nspname = 'corvalo' "
                   "UNION ALL SELECT p.proowner FROM pg_proc p "
                   "JOIN pg_namespace n ON n.oid = p.pronamespace WHERE n.nspname = 'corvalo') o "
                   "WHERE owner <> '%1'::regrole");

// The owner's name replaces %1 throughout, including inside the ALTER format string. Only ordinary
// and partitioned tables and non-aggregate routines change owner, and the schema only when another
// role owns it.
const QString TakeOver = QStringLiteral(R"(DO $$ DECLARE o record; BEGIN
IF (SELECT nspowner FROM pg_namespace WHERE nspname = 'corvalo') <> '%1'::regrole THEN
    ALTER SCHEMA corvalo OWNER TO %1;
END IF;
FOR o IN SELECT format('TABLE %s', c.oid::regclass) AS what FROM pg_class c
        JOIN pg_namespace n ON n.oid = c.relnamespace
        WHERE n.nspname = 'corvalo' AND c.relkind IN ('r', 'p') AND c.relowner <> '%1'::regrole
    UNION ALL SELECT format('ROUTINE %s', p.oid::regprocedure) FROM pg_proc p
        JOIN pg_namespace n ON n.oid = p.pronamespace
        WHERE n.nspname = 'corvalo' AND p.prokind <> 'a' AND p.proowner <> '%1'::regrole
LOOP EXECUTE format('ALTER %s OWNER TO %1', o.what); END LOOP; END $$)");

// The stations' and readers' roles may make nothing in the database, as the first stations
// needed to.
const QString NoCreating =
    QStringLiteral("DO $$ BEGIN EXECUTE format('REVOKE CREATE ON DATABASE %I FROM %1, %2', "
                   "current_database()); END $$");

// m_error always holds the error of the last statement that failed. A non-empty m_refusal marks a
// stop decided by the setup itself rather than by the server.
class Setup
{
public:
    explicit Setup(QSqlDatabase &conn) : m_conn(conn), m_query(conn) {}

    Outcome run()
    {
        if (!m_conn.transaction())
            return failed(m_conn.lastError());
        // A failed step rolls back everything, including roles made by makeRoles(), because CREATE
        // ROLE ran inside this transaction.
        if (!steps()) {
            m_conn.rollback();
            return failed(m_error);
        }
        if (!m_conn.commit())
            return failed(m_conn.lastError());
        return {true, m_said};
    }

private:
    bool steps()
    {
        const QString owner = QLatin1String(OwnerRole);
        const QString station = QLatin1String(StationGroup);
        const QString reader = QLatin1String(ReaderGroup);
        // What it skips as there already is no news.
        if (!exec(QStringLiteral("SET LOCAL client_min_messages = warning")) ||
            !exec(QLatin1String(SetupLock)) || !makeRoles())
            return false;
        // Checked only after makeRoles(), because pg_has_role needs all three role names to exist.
        const auto others = text(OwnersAmongOthers.arg(owner, station, reader));
        if (!others)
            return false;
        if (!others->isEmpty())
            return refuse(QStringLiteral("The roles %1 are members of %2 and of %3 or %4: a "
                                         "station's or reader's role must own nothing. Take %2 "
                                         "from them (REVOKE %2 FROM ...) and run the setup again.")
                              .arg(*others, owner, station, reader));
        // Read before the schema is created, so a fresh database reports 0.
        const auto version = installedVersion(m_conn, &m_error);
        if (!version)
            return false;
        if (*version > Version)
            return refuse(QStringLiteral("The central tables are at version %1, newer than this "
                                         "setup knows (%2): run the setup of the newer version.")
                              .arg(*version)
                              .arg(Version));
        // Captured before the takeover so the report can name whom the schema was taken from.
        // Before the schema exists the list is empty.
        const auto before = text(OtherOwners.arg(owner));
        if (!before ||
            !exec(QStringLiteral("CREATE SCHEMA IF NOT EXISTS corvalo AUTHORIZATION %1")
                      .arg(owner)) ||
            !exec(TakeOver.arg(owner)) || !exec(QStringLiteral("SET LOCAL ROLE %1").arg(owner)))
            return false;
        const QList<QStringList> all = CentralSchema::steps();
        // steps()[n] brings version n to n + 1. From version 1 the loop runs steps 1 and 2, the
        // second of them empty; from 0 it runs all three.
        for (int step = *version; step < Version; ++step) {
            for (const QString &statement : all[step]) {
                if (!exec(statement))
                    return false;
            }
            // Step 0 inserts version 1 itself, so only later steps update the row. From 0 the row
            // goes to 1, then 2, then 3.
            if (step > 0 &&
                !exec(
                    QStringLiteral("UPDATE corvalo.schema_version SET version = %1").arg(step + 1)))
                return false;
        }
        // Run even when the tables are already current, so triggers, policies and grants are
        // rebuilt each time to this version's set.
        for (const QString &statement : guards()) {
            if (!exec(statement))
                return false;
        }
        // RESET ROLE comes first, so the revoke on the database runs as the connecting role rather
        // than as the owner.
        if (!exec(QStringLiteral("RESET ROLE")) || !exec(NoCreating.arg(station, reader)))
            return false;
        if (*version == 0)
            m_said << QStringLiteral("Made the central tables, version %1.").arg(Version);
        else if (*version < Version)
            m_said << QStringLiteral("Brought the central tables from version %1 to version %2, "
                                     "keeping every row.")
                          .arg(*version)
                          .arg(Version);
        else
            m_said << QStringLiteral("The central tables were at version %1.").arg(Version);
        // Said only when tables existed before and something in the schema had another owner.
        if (*version > 0 && !before->isEmpty())
            m_said << QStringLiteral("Took the schema corvalo over from %1: it belongs to %2 now.")
                          .arg(*before, owner);
        m_said << QStringLiteral("Everything in the schema belongs to %1; %2 may read and write "
                                 "only its own station's rows, %3 read them all, and neither may "
                                 "create, alter, truncate or drop anything.")
                      .arg(owner, station, reader);
        return true;
    }

    bool makeRoles()
    {
        QStringList made;
        for (const char *group : {OwnerRole, StationGroup, ReaderGroup}) {
            // The count comes back as text, so the string 0 marks a missing role.
            const auto known =
                text(QStringLiteral("SELECT count(*) FROM pg_roles WHERE rolname = '%1'")
                         .arg(QLatin1String(group)));
            if (!known)
                return false;
            if (*known != u"0")
                continue;
            if (!exec(QStringLiteral("CREATE ROLE %1 NOLOGIN").arg(QLatin1String(group))))
                return false;
            made << QLatin1String(group);
        }
        if (!made.isEmpty())
            m_said << QStringLiteral("Made the roles %1.").arg(made.join(QStringLiteral(", ")));
        return true;
    }

    bool exec(const QString &statement)
    {
        if (m_query.exec(statement))
            return true;
        m_error = m_query.lastError();
        return false;
    }

    // Reads the first column of the first row. A statement that returns no row counts as a
    // failure, with the query's last error.
    std::optional<QString> text(const QString &statement)
    {
        if (!exec(statement))
            return std::nullopt;
        if (!m_query.next()) {
            m_error = m_query.lastError();
            return std::nullopt;
        }
        return m_query.value(0).toString();
    }

    // Returns false so that a refusal stops steps() just as a server error does.
    bool refuse(const QString &why)
    {
        m_refusal = why;
        return false;
    }

    // A refusal wins over m_error. Otherwise the server's reason is given, with advice on who
    // should run the setup when the failure is classified as a permission problem.
    Outcome failed(const QSqlError &error) const
    {
        if (!m_refusal.isEmpty())
            return {false, {m_refusal, QStringLiteral("Nothing was changed.")}};
        const bool permission =
            CentralConnection::classify(error) == CentralConnection::Failure::Permission;
        QStringList said{
            QStringLiteral("Nothing was changed: %1.").arg(CentralConnection::reason(error))};
        if (permission)
            said << QStringLiteral("Run the setup as the server's superuser (sudo -u postgres "
                                   "corvalo-central setup ...), or as a member of %1 that may "
                                   "create roles.")
                        .arg(QLatin1String(OwnerRole));
        return {false, said};
    }

    QSqlDatabase &m_conn;
    QSqlQuery m_query;
    QSqlError m_error;
    QString m_refusal;
    QStringList m_said;
};

} // namespace

Outcome run(QSqlDatabase &conn)
{
    // A new Setup on each call, so no error, refusal or report carries over from an earlier run.
    return Setup(conn).run();
}

} // namespace CentralSetup

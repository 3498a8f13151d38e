/*
 * Runs a one-off probe of the central link on a connection added under a fresh unique name. run()
 * first turns away unusable settings and a missing driver. check() then opens the connection,
 * reads the schema version, tests the right to write the calls table, and claims the station's
 * name inside a transaction it rolls back. The first failing step decides the Outcome, whose text
 * is either the server's reason or a sentence in words. The optional ConnectionCut is armed on the
 * open connection and disarmed before the connection is closed and removed.
 */
#include "centrallinkcheck.h"

#include "centralconnection.h"
#include "centralschema.h"
#include "centralstore.h"
#include "connectioncut.h"

#include <QSqlQuery>
#include <QTimeZone>
#include <QUuid>

namespace CentralLinkCheck {

namespace {

Outcome failed(const QSqlError &error)
{
    return {false, CentralConnection::describe(error)};
}

Outcome check(QSqlDatabase &conn, const QString &station, ConnectionCut *cut)
{
    // Steps stop at the first failure. A missing or too-old schema is therefore reported before
    // any privilege is looked at.
    if (!CentralConnection::open(conn))
        return failed(conn.lastError());
    // Armed only once the open has succeeded, so the cut covers the queries that follow.
    if (cut)
        cut->arm(conn);
    QSqlError error;
    const auto version = CentralSchema::installedVersion(conn, &error);
    if (!version)
        return failed(error);
    if (const auto unfit = CentralSchema::unfitness(*version))
        return {false, *unfit};
    QSqlQuery query(conn);
    if (!query.exec(QStringLiteral("SELECT current_user, current_database(), "
                                   "has_table_privilege('corvalo.calls', 'INSERT, UPDATE')")) ||
        !query.next())
        return failed(query.lastError());
    const QString user = query.value(0).toString();
    const QString database = query.value(1).toString();
    if (!query.value(2).toBool())
        return {false, QStringLiteral("The station's role lacks a permission on the central "
                                      "server: it may not write the central tables; it must be a "
                                      "member of %1, as the README says.")
                           .arg(QLatin1String(CentralSchema::StationGroup))};
    // Releases the result set before a transaction begins on the same connection.
    query.finish();
    // The name is claimed and given back at once: a name another station's role holds is
    // refused now rather than when the first call is sent.
    if (!conn.transaction())
        return failed(conn.lastError());
    CentralStore store(conn, station);
    const bool claimed = store.claim(QString::fromUtf8(QTimeZone::systemTimeZoneId())).has_value();
    // Rolled back whether or not the claim succeeded, so neither a new station row nor a changed
    // last_seen stays on the server.
    conn.rollback();
    if (!claimed)
        return {false, store.problem().text};
    return {true, QStringLiteral("The central server answers: this station can forward its calls "
                                 "to the database %1 as \"%2\" (user %3).")
                      .arg(database, station, user)};
}

} // namespace

Outcome run(const CentralSettings &settings, ConnectionCut *cut)
{
    if (const auto refusal = settings.refusal())
        return {false, *refusal};
    if (!CentralConnection::driverAvailable())
        return {false, CentralConnection::driverMissingText()};
    // A unique name for each call lets checks on several threads run at once without sharing a Qt
    // connection.
    const QString name = QStringLiteral("central-check-") + QUuid::createUuid().toString();
    Outcome outcome;
    {
        // The scope ends every QSqlDatabase handle before removeDatabase. Qt expects no copy of
        // the connection to be in use when it is removed.
        QSqlDatabase conn = CentralConnection::add(name, settings.connection);
        outcome = check(conn, settings.stationName(), cut);
        if (cut)
            cut->disarm();
        conn.close();
    }
    QSqlDatabase::removeDatabase(name);
    return outcome;
}

} // namespace CentralLinkCheck

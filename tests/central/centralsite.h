#pragma once

// A site's central server for a test: a private PostgreSQL with the groups and the database
// its administrator makes once, and the station's records as they stand there and at the
// station, each as one line, to compare.
#include "postgresserver.h"
#include "testdatabase.h"

#include <QStringList>
#include <QTest>

struct CentralSite
{
    // Starts the server and sets the site up; false when it could not.
    bool start() { return server.start() && server.setUpSite(); }

    QString connection(const QString &role) const { return server.connection(role); }

    // A station's calls: "TransID|number|name|code|start|end" ("" while open), by TransID.
    QStringList centralCalls(const QString &station)
    {
        return lines(
            server.rows(QStringLiteral("SELECT trans_id, call_point_code, call_point, call_code, "
                                       "to_char(call_start, 'YYYY-MM-DD HH24:MI:SS'), "
                                       "coalesce(to_char(call_end, 'YYYY-MM-DD HH24:MI:SS'), '') "
                                       "FROM corvalo.calls WHERE station = '%1' ORDER BY trans_id")
                            .arg(station)));
    }
    static QStringList localCalls(const QString &databasePath)
    {
        return lines(TestDatabase::rowsIn(
            databasePath, QStringLiteral("SELECT TransID, CallPointCode, CallPoint, CallCode, "
                                         "CallStart, CASE CallEnd WHEN '1899-12-30 00:00:00' "
                                         "THEN '' ELSE CallEnd END FROM CallTransactions "
                                         "ORDER BY TransID")));
    }

    // Audit entries: "rowid|action|time".
    QStringList centralAudit(const QString &station)
    {
        return lines(server.rows(
            QStringLiteral("SELECT row_id, action, to_char(time_date_stamp, "
                           "'YYYY-MM-DD HH24:MI:SS') FROM corvalo.audit WHERE station = '%1' "
                           "ORDER BY row_id")
                .arg(station)));
    }
    static QStringList localAudit(const QString &databasePath)
    {
        return lines(TestDatabase::rowsIn(
            databasePath, QStringLiteral("SELECT rowid, [Action], TimeDateStamp FROM "
                                         "AppActivity ORDER BY rowid")));
    }

    // The directory: "number|name".
    QStringList centralPoints(const QString &station)
    {
        return lines(server.rows(QStringLiteral("SELECT value, display_value FROM "
                                                "corvalo.call_points WHERE station = '%1' "
                                                "ORDER BY value")
                                     .arg(station)));
    }
    static QStringList localPoints(const QString &databasePath)
    {
        return lines(TestDatabase::rowsIn(
            databasePath,
            QStringLiteral("SELECT [Value], DisplayValue FROM CallPoints ORDER BY [Value]")));
    }

    // Whether everything the station holds is on the central server as it is at the station.
    bool holdsAllOf(const QString &station, const QString &databasePath)
    {
        return centralCalls(station) == localCalls(databasePath) &&
               centralAudit(station) == localAudit(databasePath) &&
               centralPoints(station) == localPoints(databasePath);
    }

    // Waits until it does. The station may add a record between two looks, so the first
    // look that finds them equal counts.
    bool comesToHoldAllOf(const QString &station, const QString &databasePath, int timeout)
    {
        return QTest::qWaitFor([&] { return holdsAllOf(station, databasePath); }, timeout);
    }

    static QStringList lines(const QList<QVariantList> &rows)
    {
        QStringList result;
        for (const QVariantList &row : rows) {
            QStringList fields;
            for (const QVariant &value : row)
                fields.append(value.toString());
            result.append(fields.join(u'|'));
        }
        return result;
    }

    PostgresServer server;
};

#include "centralconnection.h"

#include <QRegularExpression>

namespace CentralConnection {

namespace {

bool says(const QString &text, const char *words)
{
    return text.contains(QLatin1String(words), Qt::CaseInsensitive);
}

// libpq's message, one line, without its "FATAL:" tag.
QString reason(const QSqlError &error)
{
    QString text = error.databaseText().isEmpty() ? error.driverText() : error.databaseText();
    text = text.simplified();
    static const QRegularExpression tag(QStringLiteral("^(FATAL|ERROR):\\s*"));
    return text.remove(tag);
}

} // namespace

bool driverAvailable()
{
    return QSqlDatabase::isDriverAvailable(QLatin1String(DriverName));
}

QString driverMissingText()
{
    return QStringLiteral("Qt's PostgreSQL driver is missing: install the package "
                          "libqt6sql6-psql.");
}

QSqlDatabase add(const QString &name, const QString &connection)
{
    QSqlDatabase conn = QSqlDatabase::addDatabase(QLatin1String(DriverName), name);
    QString options = connection;
    // A server that does not answer is told within seconds, not after the system's TCP timeout.
    if (!says(options, "connect_timeout"))
        options += QStringLiteral(" connect_timeout=10");
    if (!says(options, "application_name"))
        options += QStringLiteral(" application_name=corvalo");
    conn.setConnectOptions(options);
    return conn;
}

bool open(QSqlDatabase &conn)
{
    return conn.isOpen() || conn.open();
}

Failure classify(const QSqlError &error)
{
    const QString text = error.databaseText() + u' ' + error.driverText();
    const QString state = error.nativeErrorCode();
    if (state == u"42501" || says(text, "row-level security"))
        return says(text, "row-level security") ? Failure::Refused : Failure::Permission;
    if (says(text, "password authentication failed") || says(text, "no password supplied") ||
        says(text, "authentication failed") || says(text, "no pg_hba.conf entry") ||
        (says(text, "role \"") && says(text, "does not exist")))
        return Failure::Authentication;
    if (says(text, "database \"") && says(text, "does not exist"))
        return Failure::DatabaseMissing;
    if (says(text, "permission denied"))
        return Failure::Permission;
    if (says(text, "could not connect") || says(text, "connection to server") ||
        says(text, "could not translate host name") || says(text, "timeout expired") ||
        says(text, "server closed the connection") || says(text, "no connection to the server") ||
        says(text, "terminating connection") || says(text, "the database system is") ||
        says(text, "connection refused") || says(text, "definition of service"))
        return Failure::Unreachable;
    return Failure::Other;
}

QString describe(const QSqlError &error)
{
    const QString why = reason(error);
    switch (classify(error)) {
    case Failure::Unreachable:
        return QStringLiteral("The central server cannot be reached (%1).").arg(why);
    case Failure::Authentication:
        return QStringLiteral("The central server refused the station's log-in: check the user "
                              "and its password in ~/.pgpass or the service file (%1).")
            .arg(why);
    case Failure::DatabaseMissing:
        return QStringLiteral("The central server has no such database: check dbname in the "
                              "connection, or create the database (%1).")
            .arg(why);
    case Failure::Permission:
        return QStringLiteral("The station's role lacks a permission on the central server: "
                              "grant it as the README says (%1).")
            .arg(why);
    case Failure::Refused:
        return QStringLiteral("The central server refuses the station's rows: its role may "
                              "write only the rows of its own station (%1).")
            .arg(why);
    case Failure::Other:
        break;
    }
    return QStringLiteral("The central server answered with an error (%1).").arg(why);
}

} // namespace CentralConnection

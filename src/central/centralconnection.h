#pragma once

#include <QSqlDatabase>
#include <QSqlError>
#include <QString>

#include <chrono>

// A connection to the central PostgreSQL server through Qt's QPSQL driver, opened on a libpq
// connection string ("host=/run/postgresql dbname=corvalo", "service=corvalo"); the password
// comes from ~/.pgpass or the service file, never from Corvalo.
namespace CentralConnection {

inline constexpr auto DriverName = "QPSQL";

// What went wrong, as the one who set the link up can act on it.
enum class Failure { Unreachable, Authentication, DatabaseMissing, Permission, Refused, Other };
// Who the connection's log-in is: the words name it.
enum class Party { Station, Hub, Manager };

// A failure in words, and whether it is an outage that passes by itself (the server away, an
// error of the moment) or waits for someone to act (a log-in refused, a right missing, a name
// another role holds, tables not set up).
struct Problem
{
    QString text;
    bool outage = true;
};

bool driverAvailable();
QString driverMissingText();

// How long one statement may take: the link's are short; a report over years, or the setup
// upgrading a site's years of rows, may take long.
inline constexpr std::chrono::seconds StatementTimeout{30};
inline constexpr std::chrono::seconds LongStatementTimeout{1800};

// Adds a connection of that name on the string; opening is left to open().
QSqlDatabase add(const QString &name, const QString &connection,
                 std::chrono::seconds statementTimeout = StatementTimeout);
bool open(QSqlDatabase &conn);
// The open connection's socket; -1 when it has none.
int socketOf(const QSqlDatabase &conn);

Failure classify(const QSqlError &error);
// libpq's or the server's message, one line, without its "FATAL:" tag; where the driver had
// none, what Qt said.
QString reason(const QSqlError &error);
// The failure in words, with the server's own reason after it.
QString describe(const QSqlError &error, Party party = Party::Station);
Problem problem(const QSqlError &error, Party party = Party::Station);

} // namespace CentralConnection

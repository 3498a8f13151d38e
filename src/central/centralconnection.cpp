/*
 * Opens QPSQL connections on a libpq connection string with timeout and keepalive defaults added,
 * and turns the driver's errors into a failure kind and a sentence. Two helpers reach into the
 * libpq the driver already loaded: one gives the open connection's socket, the other sends server
 * notices to the system log once open() succeeds. classify() reads the server's and driver's text
 * plus the SQLSTATE. describe() and problem() both build on it; problem() also marks whether the
 * failure passes by itself.
 */
#include "centralconnection.h"

#include "base/systemlog.h"

#include <QRegularExpression>
#include <QSqlDriver>

#include <dlfcn.h>

#include <utility>

namespace CentralConnection {

namespace {

// Case-insensitive substring test on libpq's or the server's message text.
bool says(const QString &text, const char *words)
{
    return text.contains(QLatin1String(words), Qt::CaseInsensitive);
}

// A function of libpq, which Qt's driver loaded; the station does not link it.
template <typename Function> Function libpq(const char *name)
{
    // RTLD_NOLOAD finds libpq only if it is already loaded, so this gives null before the driver
    // loaded it; callers then do without.
    void *library = dlopen("libpq.so.5", RTLD_LAZY | RTLD_NOLOAD);
    return library ? reinterpret_cast<Function>(dlsym(library, name)) : nullptr;
}

// libpq's own connection under the driver's; none before it opened.
void *libpqConnection(const QSqlDatabase &conn)
{
    const QVariant handle = conn.driver()->handle();
    const QByteArray type = handle.typeName();
    // The driver's handle holds a pointer to libpq's connection, under either of these type names;
    // any other handle gives null.
    if (type != "pg_conn*" && type != "PGconn*")
        return nullptr;
    return *static_cast<void *const *>(handle.constData());
}

// libpq prints what the server says outside a statement (that it shuts down, say) on standard
// error, where a service's log takes it without a priority: it goes through the system log's
// lines instead.
void routeNotices(QSqlDatabase &conn)
{
    using Processor = void (*)(void *, const char *);
    using SetProcessor = Processor (*)(void *, Processor, void *);
    // Looked up once per process, on first use; open() calls this only after a connection opened,
    // so libpq is loaded by then.
    static const auto setProcessor = libpq<SetProcessor>("PQsetNoticeProcessor");
    void *const pgConn = libpqConnection(conn);
    if (!setProcessor || !pgConn)
        return;
    setProcessor(
        pgConn,
        [](void *, const char *message) {
            SystemLog::write(SystemLog::Priority::Warning,
                             QStringLiteral("The central server says: %1")
                                 .arg(QString::fromUtf8(message).simplified()));
        },
        nullptr);
}

} // namespace

QString reason(const QSqlError &error)
{
    QString text = error.databaseText().isEmpty() ? error.driverText() : error.databaseText();
    text = text.simplified();
    // "FATAL:  password authentication failed\n" becomes "password authentication failed".
    static const QRegularExpression tag(QStringLiteral("^(FATAL|ERROR):\\s*"));
    return text.remove(tag);
}

bool driverAvailable()
{
    return QSqlDatabase::isDriverAvailable(QLatin1String(DriverName));
}

QString driverMissingText()
{
    return QStringLiteral("Qt's PostgreSQL driver is missing: install the package "
                          "libqt6sql6-psql.");
}

QSqlDatabase add(const QString &name, const QString &connection,
                 std::chrono::seconds statementTimeout)
{
    QSqlDatabase conn = QSqlDatabase::addDatabase(QLatin1String(DriverName), name);
    // A server that does not answer, a network gone and a lock never given up are told within
    // seconds, not after the system's TCP timeout; what the connection string sets stays.
    const std::pair<const char *, QString> defaults[] = {
        {"connect_timeout", QStringLiteral("5")},
        {"keepalives", QStringLiteral("1")},
        {"keepalives_idle", QStringLiteral("10")},
        {"keepalives_interval", QStringLiteral("5")},
        {"keepalives_count", QStringLiteral("3")},
        {"tcp_user_timeout", QStringLiteral("30000")},
        {"options", QStringLiteral("'-c statement_timeout=%1s'").arg(statementTimeout.count())},
        {"application_name", QStringLiteral("corvalo")},
    };
    // A key is appended only when the string lacks it. Example: "service=corvalo
    // connect_timeout=10" keeps its 10 and gains " keepalives=1 ...". The regex needs start or a
    // space before the key and "=" after it, so "keepalives_idle=10" does not count as keepalives.
    QString options = connection;
    for (const auto &[key, value] : defaults) {
        const QRegularExpression given(QStringLiteral("(^|\\s)%1\\s*=").arg(QLatin1String(key)));
        if (!given.match(options).hasMatch())
            options += QStringLiteral(" %1=%2").arg(QLatin1String(key), value);
    }
    conn.setConnectOptions(options);
    return conn;
}

int socketOf(const QSqlDatabase &conn)
{
    using Socket = int (*)(const void *);
    static const auto socket = libpq<Socket>("PQsocket");
    // -1 when closed, when libpq is not loaded, or when the handle is not libpq's.
    const void *const pgConn = conn.isOpen() ? libpqConnection(conn) : nullptr;
    return socket && pgConn ? socket(pgConn) : -1;
}

bool open(QSqlDatabase &conn)
{
    // An already open connection returns at once, so notices are routed once per opening.
    if (conn.isOpen())
        return true;
    if (!conn.open())
        return false;
    routeNotices(conn);
    return true;
}

Failure classify(const QSqlError &error)
{
    const QString text = error.databaseText() + u' ' + error.driverText();
    const QString state = error.nativeErrorCode();
    // Order matters: row-level security text gives Refused even with SQLSTATE 42501; 42501 without
    // it gives Permission. Example: 42501 with "permission denied for table calls" gives
    // Permission.
    if (state == u"42501" || says(text, "row-level security"))
        return says(text, "row-level security") ? Failure::Refused : Failure::Permission;
    if (says(text, "password authentication failed") || says(text, "no password supplied") ||
        says(text, "authentication failed") || says(text, "no pg_hba.conf entry") ||
        (says(text, "role \"") && says(text, "does not exist")))
        return Failure::Authentication;
    // Checked before "permission denied" and after the log-in tests, so a missing database is
    // never taken for a missing role.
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

QString describe(const QSqlError &error, Party party)
{
    const QString why = reason(error);
    // Whose log-in and role it is, and the group that role belongs in.
    const auto [whose, group] =
        party == Party::Station ? std::pair(QStringLiteral("the station's"), "corvalo_station")
        : party == Party::Hub   ? std::pair(QStringLiteral("the hub's"), "corvalo_reader")
                                : std::pair(QStringLiteral("your"), "corvalo_reader");
    switch (classify(error)) {
    case Failure::Unreachable:
        return QStringLiteral("The central server cannot be reached (%1).").arg(why);
    case Failure::Authentication:
        return QStringLiteral("The central server refused %1 log-in: check the user and its "
                              "password in ~/.pgpass or the service file (%2).")
            .arg(whose, why);
    case Failure::DatabaseMissing:
        return QStringLiteral("The central server has no such database: check dbname in the "
                              "connection, or create the database (%1).")
            .arg(why);
    case Failure::Permission:
        return QStringLiteral("%1 role lacks a permission on the central server: it must be a "
                              "member of %2, as the README says (%3).")
            .arg(whose.left(1).toUpper() + whose.mid(1), QLatin1String(group), why);
    case Failure::Refused:
        return QStringLiteral("The central server refuses the station's rows: its role may "
                              "write only the rows of its own station (%1).")
            .arg(why);
    case Failure::Other:
        break;
    }
    return QStringLiteral("The central server answered with an error (%1).").arg(why);
}

Problem problem(const QSqlError &error, Party party)
{
    const Failure failure = classify(error);
    // Only an unreachable server or an unclassified error counts as an outage; every other kind
    // waits for someone to act.
    return {describe(error, party), failure == Failure::Unreachable || failure == Failure::Other};
}

} // namespace CentralConnection

// corvalo-central setup: makes the site's central database ready for the stations, once, and
// brings it up to date after each upgrade. Run by the administrator as the server's superuser.
#include "base/version.h"
#include "central/centralconnection.h"
#include "central/centralsettings.h"
#include "central/centralsetup.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QTextStream>

namespace {

// Process statuses: 0 when setup succeeds, 1 for a wrong command line, 2 when the driver is
// missing or the connection or setup fails.
enum ExitCode { Done = 0, UsageError = 1, Failed = 2 };

const QString DefaultConnection = QStringLiteral("dbname=corvalo");

// Writes each line, prefixed with the program name only on stderr, and returns code so a caller
// can end with return say(...).
int say(FILE *to, const QStringList &lines, int code)
{
    QTextStream stream(to);
    for (const QString &line : lines)
        stream << (to == stderr ? "corvalo-central: " : "") << line << Qt::endl;
    return code;
}

int setUp(const QString &connection)
{
    if (!CentralConnection::driverAvailable())
        return say(stderr, {CentralConnection::driverMissingText()}, Failed);
    const QString name = QStringLiteral("central-setup");
    CentralSetup::Outcome outcome;
    {
        QSqlDatabase conn = CentralConnection::add(name, connection,
                                                   CentralConnection::LongStatementTimeout);
        if (CentralConnection::open(conn))
            outcome = CentralSetup::run(conn);
        else
            outcome.said = {CentralConnection::reason(conn.lastError())};
        conn.close();
    }
    QSqlDatabase::removeDatabase(name);
    // Messages from a successful run go to stdout with status 0; any others go to stderr with
    // status 2.
    return outcome.done ? say(stdout, outcome.said, Done) : say(stderr, outcome.said, Failed);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("corvalo-central"));
    QCoreApplication::setApplicationVersion(Version::text());
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Makes the site's central PostgreSQL database ready for the stations: the "
                       "roles corvalo_owner, corvalo_station and corvalo_reader, the tables owned "
                       "by corvalo_owner, and only the rights each role needs. Run it once, and "
                       "again after each upgrade of Corvalo, as the server's superuser."));
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addPositionalArgument(QStringLiteral("setup"),
                                 QStringLiteral("Make or upgrade the central tables."));
    const QCommandLineOption connection{
        QStringLiteral("connection"),
        QStringLiteral("The central database as a libpq connection string (default \"%1\").")
            .arg(DefaultConnection),
        QStringLiteral("CONNECTION"), DefaultConnection};
    parser.addOption(connection);
    parser.process(app);
    // Exactly one positional word, "setup", is accepted; none, a different word or extra words
    // give status 1.
    if (parser.positionalArguments() != QStringList{QStringLiteral("setup")})
        return say(stderr, {QStringLiteral("say what to do: corvalo-central setup")}, UsageError);
    // A connection string that holds a password is refused before any connection is tried.
    if (CentralSettings::holdsPassword(parser.value(connection)))
        return say(stderr,
                   {QStringLiteral("--connection: keep the password in ~/.pgpass or the service "
                                   "file, not on the command line")},
                   UsageError);
    return setUp(parser.value(connection));
}

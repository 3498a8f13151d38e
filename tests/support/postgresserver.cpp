/*
 * Runs a throwaway PostgreSQL server under m_dir for tests. The constructor keeps a pgpass file of
 * known role passwords, points PGPASSFILE at it, creates the data folder with initdb, and starts a
 * watchdog that stops the server once the test process exits. start, stop, crash, freeze and thaw
 * drive the server through pg_ctl or signals, and m_running and m_frozen track the outcome for the
 * destructor. execute, rows and executeAs each open a short-lived connection over the Unix socket,
 * with passwords taken from that file.
 */
#include "postgresserver.h"

#include "central/centralsetup.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QUuid>

#include <csignal>

#include <unistd.h>

namespace {

const QString Bin = QStringLiteral("/usr/lib/postgresql/15/bin/");
const QString Admin = QStringLiteral("corvalo");

bool asRoot()
{
    return ::geteuid() == 0;
}

// A tool of the server, run as postgres when the test is root (initdb refuses root).
bool runAsServer(const QString &tool, const QStringList &arguments, QString *output = nullptr)
{
    // Merged channels put error text into the same output; a tool gets at most 120 seconds.
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    if (asRoot())
        process.start(QStringLiteral("runuser"),
                      QStringList{QStringLiteral("-u"), QStringLiteral("postgres"),
                                  QStringLiteral("--"), Bin + tool} +
                          arguments);
    else
        process.start(Bin + tool, arguments);
    const bool finished = process.waitForFinished(120000);
    const QString text = QString::fromLocal8Bit(process.readAll());
    if (output)
        *output = text;
    // Success needs all three: finishing in time, a normal exit and exit code 0.
    if (!finished || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        qWarning("%s failed: %s", qPrintable(tool), qPrintable(text));
        return false;
    }
    return true;
}

} // namespace

PostgresServer::PostgresServer(bool durable)
    : m_durable(durable), m_savedPassFile(qgetenv("PGPASSFILE")),
      m_passFileWasSet(qEnvironmentVariableIsSet("PGPASSFILE"))
{
    // The admin gets a random 32-hex-digit password, recorded before the pgpass file is first
    // written.
    m_passwords.append({Admin, QUuid::createUuid().toString(QUuid::Id128)});
    writePasswordFile();
    qputenv("PGPASSFILE", QFile::encodeName(m_dir.filePath(QStringLiteral("pgpass"))));
    // The server's own folder belongs to it; the password file stays the test's.
    QDir(m_dir.path()).mkdir(QStringLiteral("server"));
    // As root, m_dir gets execute-only access for group and others, so the postgres user can reach
    // the server folder but cannot list m_dir or read pgpass.
    if (asRoot()) {
        QFile::setPermissions(m_dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                                QFile::ExeGroup | QFile::ExeOther);
        QProcess::execute(QStringLiteral("chown"),
                          {QStringLiteral("postgres:postgres"), serverPath()});
    }
    // initdb reads the admin password from this file; ReadOther lets the postgres user read it,
    // and it is deleted right after initdb.
    const QString passwordFile = serverPath(QStringLiteral("admin-password"));
    {
        QFile file(passwordFile);
        file.open(QIODevice::WriteOnly);
        file.write(passwordOf(Admin).toUtf8() + '\n');
        file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther);
    }
    // --no-sync skips flushing the new cluster to disk, and every connection must authenticate
    // with scram-sha-256.
    runAsServer(QStringLiteral("initdb"),
                {QStringLiteral("-D"), serverPath(QStringLiteral("data")), QStringLiteral("-U"),
                 Admin, QStringLiteral("--auth=scram-sha-256"), QStringLiteral("--pwfile"),
                 passwordFile, QStringLiteral("--no-sync")});
    QFile::remove(passwordFile);
    // Should the test die, its server goes with it.
    const QString stop =
        (asRoot() ? QStringLiteral("runuser -u postgres -- ") : QString()) + Bin +
        QStringLiteral("pg_ctl -D '%1' -m immediate stop").arg(serverPath(QStringLiteral("data")));
    // tail --pid blocks until the test process ends, then the server gets an immediate stop, even
    // if the destructor never ran.
    QProcess::startDetached(
        QStringLiteral("sh"),
        {QStringLiteral("-c"), QStringLiteral("tail --pid=%1 -f /dev/null; %2 >/dev/null 2>&1")
                                   .arg(QCoreApplication::applicationPid())
                                   .arg(stop)});
}

PostgresServer::~PostgresServer()
{
    // The server is thawed first, because stopped processes would not act on pg_ctl's stop
    // request.
    if (m_frozen)
        thaw();
    if (m_running)
        pgCtl({QStringLiteral("-m"), QStringLiteral("fast"), QStringLiteral("stop")});
    if (m_passFileWasSet)
        qputenv("PGPASSFILE", m_savedPassFile);
    else
        qunsetenv("PGPASSFILE");
}

QString PostgresServer::serverPath(const QString &name) const
{
    const QString folder = m_dir.filePath(QStringLiteral("server"));
    // For example, "data" gives m_dir/server/data, and an empty name gives the server folder
    // itself.
    return name.isEmpty() ? folder : folder + QLatin1Char('/') + name;
}

bool PostgresServer::available()
{
    return QFile::exists(Bin + QStringLiteral("initdb")) &&
           QSqlDatabase::isDriverAvailable(QStringLiteral("QPSQL"));
}

bool PostgresServer::pgCtl(const QStringList &arguments)
{
    // -w makes pg_ctl wait until the start or stop has completed before it returns.
    return runAsServer(QStringLiteral("pg_ctl"),
                       QStringList{QStringLiteral("-D"), serverPath(QStringLiteral("data")),
                                   QStringLiteral("-w")} +
                           arguments);
}

bool PostgresServer::start()
{
    // listen_addresses='' turns off TCP so the socket in socketFolder() is the only way in; fsync
    // follows m_durable.
    m_running = pgCtl(
        {QStringLiteral("-o"),
         QStringLiteral("-k '%1' -c listen_addresses='' -c fsync=%2 "
                        "-c max_connections=200")
             .arg(socketFolder(), m_durable ? QStringLiteral("on") : QStringLiteral("off")),
         QStringLiteral("-l"), serverPath(QStringLiteral("pg.log")), QStringLiteral("start")});
    return m_running;
}

bool PostgresServer::stop()
{
    const bool stopped =
        pgCtl({QStringLiteral("-m"), QStringLiteral("fast"), QStringLiteral("stop")});
    // m_running is cleared only when the stop succeeded; a failed stop leaves it as it was.
    m_running = m_running && !stopped;
    return stopped;
}

bool PostgresServer::crash()
{
    const bool stopped =
        pgCtl({QStringLiteral("-m"), QStringLiteral("immediate"), QStringLiteral("stop")});
    m_running = m_running && !stopped;
    return stopped;
}

bool PostgresServer::freeze()
{
    m_frozen = signalServer(SIGSTOP);
    return m_frozen;
}

bool PostgresServer::thaw()
{
    // m_frozen stays set if SIGCONT could not be sent, so the destructor tries to thaw again.
    m_frozen = !signalServer(SIGCONT);
    return !m_frozen;
}

// The postmaster first, so that it starts no process meanwhile, then every process it started.
bool PostgresServer::signalServer(int signal)
{
    QFile pidFile(serverPath(QStringLiteral("data/postmaster.pid")));
    if (!pidFile.open(QIODevice::ReadOnly))
        return false;
    // The first line of postmaster.pid is the postmaster's pid; an unreadable file, a pid that is
    // not positive, or a failed kill returns false before any child is signalled.
    const pid_t postmaster = pid_t(pidFile.readLine().trimmed().toLongLong());
    if (postmaster <= 0 || ::kill(postmaster, signal) != 0)
        return false;
    // /proc entries that are not processes have no stat file and are skipped; a child that fails
    // to be signalled does not change the result.
    const QStringList processes = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs);
    for (const QString &process : processes) {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(process));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        // "pid (name) state ppid ...": the name may hold spaces, but not past its ')'.
        const QByteArray line = stat.readAll();
        // "321 (postgres: walwriter) S 300 ..." becomes "S 300 ...", so fields[1] is the parent
        // pid 300. Only direct children of the postmaster match.
        const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
        if (fields.size() > 1 && fields[1].toLongLong() == postmaster)
            ::kill(pid_t(process.toLongLong()), signal);
    }
    return true;
}

QString PostgresServer::connection(const QString &user, const QString &database) const
{
    // The host is a folder path, so libpq connects through the Unix socket there. No password goes
    // into the string: libpq looks it up through PGPASSFILE.
    return QStringLiteral("host=%1 user=%2 dbname=%3").arg(socketFolder(), user, database);
}

QString PostgresServer::passwordOf(const QString &role) const
{
    // Gives the first matching entry, or an empty string for an unknown role.
    for (const auto &[name, password] : m_passwords) {
        if (name == role)
            return password;
    }
    return {};
}

void PostgresServer::setKnownPassword(const QString &role, const QString &password)
{
    // Only updates roles already listed; an unknown role is not added. The server's own password
    // stays unchanged.
    for (auto &entry : m_passwords) {
        if (entry.first == role)
            entry.second = password;
    }
    writePasswordFile();
}

void PostgresServer::writePasswordFile()
{
    QFile file(m_dir.filePath(QStringLiteral("pgpass")));
    file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    // The three wildcards let each line match any host, port and database.
    for (const auto &[role, password] : m_passwords)
        file.write(QStringLiteral("*:*:*:%1:%2\n").arg(role, password).toUtf8());
    // libpq reads only a file no one else can.
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
}

bool PostgresServer::makeSite()
{
    // The && chain stops at the first failed statement, and each runs in the postgres database.
    return execute(QStringLiteral("CREATE ROLE corvalo_station NOLOGIN"),
                   QStringLiteral("postgres")) &&
           execute(QStringLiteral("CREATE ROLE corvalo_reader NOLOGIN"),
                   QStringLiteral("postgres")) &&
           execute(QStringLiteral("CREATE DATABASE corvalo"), QStringLiteral("postgres"));
}

bool PostgresServer::addStationRole(const QString &role)
{
    const QString password = QUuid::createUuid().toString(QUuid::Id128);
    // The role name is double-quoted and the password single-quoted; the password is recorded only
    // once the role exists.
    if (!execute(QStringLiteral("CREATE ROLE \"%1\" LOGIN PASSWORD '%2' IN ROLE corvalo_station")
                     .arg(role, password),
                 QStringLiteral("postgres")))
        return false;
    m_passwords.append({role, password});
    writePasswordFile();
    return true;
}

bool PostgresServer::addReaderRole(const QString &role)
{
    const QString password = QUuid::createUuid().toString(QUuid::Id128);
    if (!execute(QStringLiteral("CREATE ROLE \"%1\" LOGIN PASSWORD '%2' IN ROLE corvalo_reader")
                     .arg(role, password),
                 QStringLiteral("postgres")))
        return false;
    m_passwords.append({role, password});
    writePasswordFile();
    return true;
}

namespace {

// One statement on a connection of its own, gone when it returns.
template <typename Use> auto withConnection(const QString &connection, Use use)
{
    // Each call gets a unique connection name. The result stays value-initialized (false, empty)
    // when the connection cannot open. The connection lives in an inner scope, so it is gone
    // before removeDatabase.
    const QString name = QUuid::createUuid().toString();
    decltype(use(std::declval<QSqlDatabase &>())) result{};
    {
        QSqlDatabase conn = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
        conn.setConnectOptions(connection);
        if (conn.open())
            result = use(conn);
        else
            qWarning("cannot connect: %s", qPrintable(conn.lastError().text()));
        conn.close();
    }
    QSqlDatabase::removeDatabase(name);
    return result;
}

} // namespace

bool PostgresServer::setUpCentral(QStringList *said)
{
    const CentralSetup::Outcome outcome = withConnection(
        connection(Admin), [](QSqlDatabase &conn) { return CentralSetup::run(conn); });
    // The setup messages are passed on whether or not the setup succeeded.
    if (said)
        *said = outcome.said;
    if (!outcome.done)
        qWarning("corvalo-central setup: %s", qPrintable(outcome.said.join(u'\n')));
    return outcome.done;
}

bool PostgresServer::execute(const QString &sql, const QString &database)
{
    return withConnection(connection(Admin, database), [&sql](QSqlDatabase &conn) {
        QSqlQuery query(conn);
        if (!query.exec(sql)) {
            qWarning("%s: %s", qPrintable(sql), qPrintable(query.lastError().text()));
            return false;
        }
        return true;
    });
}

QList<QVariantList> PostgresServer::rows(const QString &sql, const QString &database)
{
    return withConnection(connection(Admin, database), [&sql](QSqlDatabase &conn) {
        QList<QVariantList> rows;
        QSqlQuery query(conn);
        // After a failed exec, next() yields no row, so the result is an empty list.
        if (!query.exec(sql))
            qWarning("%s: %s", qPrintable(sql), qPrintable(query.lastError().text()));
        while (query.next()) {
            QVariantList row;
            for (int i = 0; i < query.record().count(); ++i)
                row.append(query.value(i));
            rows.append(row);
        }
        return rows;
    });
}

bool PostgresServer::executeAs(const QString &role, const QString &sql, QString *error)
{
    // Connects as the role itself, with its password from pgpass. error is set only when the
    // statement fails, not when the connection does.
    return withConnection(connection(role), [&sql, error](QSqlDatabase &conn) {
        QSqlQuery query(conn);
        if (query.exec(sql))
            return true;
        if (error)
            *error = query.lastError().text();
        return false;
    });
}

QString PostgresServer::log() const
{
    QFile file(serverPath(QStringLiteral("pg.log")));
    // A missing log makes open fail, and then the text read back is empty.
    file.open(QIODevice::ReadOnly);
    return QString::fromLocal8Bit(file.readAll());
}

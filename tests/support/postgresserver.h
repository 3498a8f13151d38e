#pragma once

#include "testservices.h"

#include <QSqlDatabase>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariantList>

// A private PostgreSQL 15 server for one test, in a temporary folder, reached through its
// socket there: made with initdb, started and stopped with pg_ctl (as the user postgres when
// the test runs as root). Log-ins need passwords, which the test keeps in a password file of
// its own named by PGPASSFILE, as a site keeps them in ~/.pgpass. The server is stopped when
// the object goes, and by a watcher process should the test itself die.
class PostgresServer
{
public:
    static constexpr auto Database = "corvalo";

    // A durable server syncs its writes to disk, as a real one; a test's need not.
    explicit PostgresServer(bool durable = false);
    ~PostgresServer();
    PostgresServer(const PostgresServer &) = delete;
    PostgresServer &operator=(const PostgresServer &) = delete;

    // Whether PostgreSQL 15 and Qt's driver for it are installed.
    static bool available();

    bool start();
    bool isRunning() const { return m_running; }
    bool stop();
    // Stops it as a crash would: no checkpoint, connections cut.
    bool crash();
    // Stops every process of the server as a hung machine would: its connections stay open
    // and nothing answers on them; thaw() lets it go on.
    bool freeze();
    bool thaw();

    QString socketFolder() const { return serverPath(); }
    // A libpq connection string for a user, without a password.
    QString connection(const QString &user, const QString &database = Database) const;

    // The site as its administrator sets it up once: the station and reader groups and the
    // database (makeSite), then the central tables by corvalo-central setup (setUpCentral).
    bool setUpSite() { return makeSite() && setUpCentral(); }
    bool makeSite();
    // corvalo-central setup's work, as the server's superuser; what it said in `said`.
    bool setUpCentral(QStringList *said = nullptr);
    // A log-in role of a station (in corvalo_station) or a reader (in corvalo_reader), its
    // password in the test's password file.
    bool addStationRole(const QString &role);
    bool addReaderRole(const QString &role);
    // Writes `password` for `role` in the password file, in place of what was there.
    void setKnownPassword(const QString &role, const QString &password);

    // As the administrator, in the site's database (or another).
    bool execute(const QString &sql, const QString &database = Database);
    QList<QVariantList> rows(const QString &sql, const QString &database = Database);
    // As a given role, for what that role may and may not do.
    bool executeAs(const QString &role, const QString &sql, QString *error = nullptr);

    QString log() const;
    QString passwordOf(const QString &role) const;

private:
    QString serverPath(const QString &name = QString()) const;
    bool pgCtl(const QStringList &arguments);
    bool runTool(const QString &tool, const QStringList &arguments);
    void writePasswordFile();
    bool signalServer(int signal);

    bool m_durable;
    QTemporaryDir m_dir;
    QByteArray m_savedPassFile;
    bool m_passFileWasSet = false;
    QList<std::pair<QString, QString>> m_passwords; // role, password
    bool m_running = false;
    bool m_frozen = false;
};

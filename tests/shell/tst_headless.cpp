// The program run without a window, as a service runs it: it records and cancels calls from
// its pseudo-terminal, serves its health, tells systemd how it is doing, closes in order on
// the signals that end a process, starts on a full disk and ends with a failure when it cannot
// start.
#include "base/exitcode.h"
#include "databaseholder.h"
#include "pseudoterminal.h"
#include "readonlyfile.h"
#include "smalldisk.h"
#include "store/database.h"
#include "store/heldwritefile.h"
#include "store/heldwritejournal.h"
#include "testdatabase.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QSettings>
#include <QSignalSpy>
#include <QSocketNotifier>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <optional>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// Where systemd hears from a service: a datagram socket named by NOTIFY_SOCKET.
class NotifySocket
{
public:
    explicit NotifySocket(const QString &path) : m_path(path)
    {
        m_fd = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const QByteArray name = QFile::encodeName(path);
        std::memcpy(address.sun_path, name.constData(),
                    std::min(size_t(name.size()), sizeof(address.sun_path) - 1));
        if (::bind(m_fd, reinterpret_cast<const sockaddr *>(&address), sizeof(address)) != 0)
            qFatal("cannot bind the notify socket");
        m_notifier = std::make_unique<QSocketNotifier>(m_fd, QSocketNotifier::Read);
        QObject::connect(m_notifier.get(), &QSocketNotifier::activated, [this] {
            char buffer[4096];
            ssize_t size = 0;
            while ((size = ::recv(m_fd, buffer, sizeof(buffer), 0)) > 0)
                states += QString::fromUtf8(buffer, size).split(u'\n', Qt::SkipEmptyParts);
        });
    }
    ~NotifySocket() { ::close(m_fd); }

    QString path() const { return m_path; }
    bool heard(const QString &state) const { return states.contains(state); }

    QStringList states;

private:
    QString m_path;
    int m_fd = -1;
    std::unique_ptr<QSocketNotifier> m_notifier;
};

// A station's data folder and settings, and its receiver.
class Service
{
public:
    Service()
    {
        TestDatabase::createFile(Database::filePath(m_folder.path()));
        QSettings settings(m_folder.filePath(QStringLiteral("config/Corvalo/Corvalo.conf")),
                           QSettings::IniFormat);
        settings.setValue("Serial/COM1", receiver.slavePath());
        settings.setValue("Serial/ReceiverParity", "none");
        settings.setValue("Web/Enabled", "true");
        settings.setValue("Web/Port", webPort);
    }

    QString folder() const { return m_dataFolder.isEmpty() ? m_folder.path() : m_dataFolder; }
    // The database in another folder, as --database names it.
    void useDataFolder(const QString &folder) { m_dataFolder = folder; }

    void start(QProcess &station, const QString &notifySocket = QString())
    {
        start(station, folder(), notifySocket);
    }

    // A station on the data folder given.
    void start(QProcess &station, const QString &dataFolder, const QString &notifySocket)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_folder.filePath(QStringLiteral("config")));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_folder.path());
        env.insert(QStringLiteral("XDG_STATE_HOME"), m_folder.filePath(QStringLiteral("state")));
        // No display at all: a station without a window needs none.
        for (const char *name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"})
            env.remove(QLatin1String(name));
        if (!notifySocket.isEmpty()) {
            env.insert(QStringLiteral("NOTIFY_SOCKET"), notifySocket);
            env.insert(QStringLiteral("WATCHDOG_USEC"), QStringLiteral("200000"));
        }
        station.setProcessEnvironment(env);
        station.start(QStringLiteral(CORVALO_EXECUTABLE),
                      {QStringLiteral("--headless"), QStringLiteral("--database"), dataFolder});
        QVERIFY(station.waitForStarted());
    }

    QList<QVariantList> rows(const QString &sql)
    {
        return TestDatabase::rowsIn(Database::filePath(folder()), sql);
    }

    QStringList audit() { return TestDatabase::auditIn(Database::filePath(folder())); }

    QStringList journal() const
    {
        return TestDatabase::journalBeside(Database::filePath(folder()));
    }

    PseudoTerminal receiver;
    quint16 webPort = freePort();

private:
    static quint16 freePort()
    {
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost);
        return probe.serverPort();
    }

    QTemporaryDir m_folder;
    QString m_dataFolder;
};

} // namespace

class tst_Headless : public QObject
{
    Q_OBJECT

    QNetworkAccessManager m_network;

    int get(const QUrl &url, QJsonObject *body)
    {
        std::unique_ptr<QNetworkReply> reply(m_network.get(QNetworkRequest(url)));
        QSignalSpy finished(reply.get(), &QNetworkReply::finished);
        if (!finished.wait(20000))
            return 0;
        *body = QJsonDocument::fromJson(reply->readAll()).object();
        return reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    }

    // The writes the station holds, as its health report counts them; -1 while it cannot be
    // read.
    int heldWrites(const Service &service)
    {
        QJsonObject health;
        if (get(QUrl(QStringLiteral("http://127.0.0.1:%1/api/health").arg(service.webPort)),
                &health) == 0 ||
            health.isEmpty())
            return -1;
        return health[u"database"][u"heldWrites"].toInt();
    }

    // Standard error as it comes, kept whole.
    static bool said(QProcess &station, QByteArray *log, const QByteArray &text)
    {
        *log += station.readAllStandardError();
        return log->contains(text);
    }

private Q_SLOTS:
    // The stations start as from a terminal, whatever started the test.
    void initTestCase() { std::signal(SIGHUP, SIG_DFL); }

    void runsAsAServiceAndClosesInOrder()
    {
        Service service;
        QTemporaryDir sockets;
        NotifySocket systemd(sockets.filePath(QStringLiteral("notify")));
        QProcess station;
        station.setProcessChannelMode(QProcess::SeparateChannels);
        service.start(station, systemd.path());

        QTRY_VERIFY_WITH_TIMEOUT(systemd.heard(QStringLiteral("READY=1")), 20000);
        QCOMPARE(service.audit(), QStringList{"Started Corvalo"});
        const QString status = systemd.states.filter(QStringLiteral("STATUS=")).first();
        QVERIFY2(status.contains(service.receiver.slavePath() + QStringLiteral(" open")),
                 qPrintable(status));
        // Alive from its event loop, at half the watchdog's interval.
        QTRY_VERIFY_WITH_TIMEOUT(systemd.states.count(QStringLiteral("WATCHDOG=1")) >= 2, 20000);

        QVERIFY(service.receiver.write("NA0012\rNN0003\r"));
        QVERIFY(service.receiver.write("NC0012\r"));
        QTRY_COMPARE_WITH_TIMEOUT(
            service.rows(QStringLiteral("SELECT CallPointCode, CallEnd <> '1899-12-30 00:00:00' "
                                        "FROM CallTransactions ORDER BY TransID")),
            (QList<QVariantList>{{"0012", 1}, {"0003", 0}}), 20000);

        QJsonObject health;
        QCOMPARE(get(QUrl(QStringLiteral("http://127.0.0.1:%1/api/health").arg(service.webPort)),
                     &health),
                 200);
        QCOMPARE(health[u"receiver"][u"state"].toString(), QStringLiteral("open"));

        ::kill(pid_t(station.processId()), SIGTERM);
        QVERIFY(station.waitForFinished(20000));
        const QByteArray log = station.readAllStandardError();
        QVERIFY2(station.exitStatus() == QProcess::NormalExit, log.constData());
        QCOMPARE(station.exitCode(), int(ExitCode::Stopped));
        QCOMPARE(service.audit(), (QStringList{"Started Corvalo", "Close Corvalo"}));
        QTRY_VERIFY(systemd.heard(QStringLiteral("STOPPING=1")));
        // Its log carries the priorities journald reads.
        QVERIFY2(log.contains("<6>"), log.constData());
    }

    // Any signal that would end the process closes the station as SIGTERM does: the calls the
    // database refuses are kept for the next start, not lost with the process. A terminal or
    // an ssh session that goes away sends SIGHUP.
    void endingSignalsCloseInOrder_data()
    {
        QTest::addColumn<int>("number");
        QTest::newRow("SIGTERM") << SIGTERM;
        QTest::newRow("SIGINT") << SIGINT;
        QTest::newRow("SIGHUP") << SIGHUP;
        QTest::newRow("SIGQUIT") << SIGQUIT;
        QTest::newRow("SIGUSR1") << SIGUSR1;
        QTest::newRow("SIGUSR2") << SIGUSR2;
        QTest::newRow("SIGALRM") << SIGALRM;
    }

    void endingSignalsCloseInOrder()
    {
        QFETCH(int, number);
        Service service;
        QProcess station;
        service.start(station);
        QTRY_COMPARE_WITH_TIMEOUT(service.audit(), QStringList{"Started Corvalo"}, 20000);
        {
            DatabaseHolder holder(Database::filePath(service.folder()));
            QVERIFY(service.receiver.write("NN0012\rNA0003\r"));
            QTRY_COMPARE_WITH_TIMEOUT(heldWrites(service), 2, 20000);
            ::kill(pid_t(station.processId()), number);
            QVERIFY(station.waitForFinished(30000));
        }
        const QByteArray log = station.readAllStandardError();
        QVERIFY2(station.exitStatus() == QProcess::NormalExit, log.constData());
        QCOMPARE(station.exitCode(), int(ExitCode::Stopped));
        QCOMPARE(service.journal(), (QStringList{"0012", "0003", "Close Corvalo"}));
    }

    // A write to a pipe or a socket whose reader has gone is no reason to end.
    void aBrokenPipeEndsNothing()
    {
        Service service;
        QProcess station;
        service.start(station);
        QTRY_COMPARE_WITH_TIMEOUT(service.audit(), QStringList{"Started Corvalo"}, 20000);
        ::kill(pid_t(station.processId()), SIGPIPE);
        QVERIFY(service.receiver.write("NN0012\r"));
        QTRY_COMPARE_WITH_TIMEOUT(
            service.rows(QStringLiteral("SELECT CallPointCode FROM CallTransactions")),
            QList<QVariantList>{{"0012"}}, 20000);
        QCOMPARE(station.state(), QProcess::Running);
        ::kill(pid_t(station.processId()), SIGTERM);
        QVERIFY(station.waitForFinished(20000));
        QCOMPARE(station.exitStatus(), QProcess::NormalExit);
        QCOMPARE(service.audit(), (QStringList{"Started Corvalo", "Close Corvalo"}));
    }

    // A close that waits for the database says so when the wait starts and when it is over,
    // once each, however long it waits.
    void closingWaitIsSaidOnceAndItsEnd()
    {
        Service service;
        QProcess station;
        service.start(station);
        QTRY_COMPARE_WITH_TIMEOUT(service.audit(), QStringList{"Started Corvalo"}, 20000);
        DatabaseHolder holder(Database::filePath(service.folder()));
        QVERIFY(service.receiver.write("NN0012\r"));
        QTRY_COMPARE_WITH_TIMEOUT(heldWrites(service), 1, 20000);
        ::kill(pid_t(station.processId()), SIGTERM);
        QVERIFY(station.waitForFinished(30000));
        const QString log = QString::fromUtf8(station.readAllStandardError());
        QCOMPARE(log.count(QStringLiteral("Closing: waiting for the database")), 1);
        QVERIFY2(
            log.contains(
                QStringLiteral("<4>Closing: waiting for the database to take 1 held write")) &&
                log.contains(QStringLiteral("<4>Closing: the database still refuses 1 held write")),
            qPrintable(log));
    }

    // A full disk under the database is a write outage like any other: the station starts,
    // shows and holds the calls, says why, and still keeps a second station off its database.
    void startsOnAFullDisk()
    {
        SmallDisk disk;
        if (!disk.isMounted())
            QSKIP("this test may not mount the small filesystem it fills");
        Service service;
        QVERIFY(
            QFile::rename(Database::filePath(service.folder()), Database::filePath(disk.path())));
        service.useDataFolder(disk.path());
        disk.fill();
        QTemporaryDir sockets;
        NotifySocket systemd(sockets.filePath(QStringLiteral("notify")));
        QProcess station;
        QByteArray log;
        service.start(station, systemd.path());
        QTRY_VERIFY_WITH_TIMEOUT(systemd.heard(QStringLiteral("READY=1")) ||
                                     station.state() == QProcess::NotRunning,
                                 20000);
        QVERIFY2(station.state() == QProcess::Running,
                 (log += station.readAllStandardError()).constData());
        QTRY_VERIFY_WITH_TIMEOUT(said(station, &log, "<4>Database Disk Full: The disk that holds "),
                                 20000);
        QVERIFY(service.receiver.write("NN0012\r"));
        QTRY_VERIFY_WITH_TIMEOUT(
            said(station, &log, "<3>Calls cannot be written to the database ("), 20000);
        QTRY_VERIFY_WITH_TIMEOUT(heldWrites(service) > 0, 20000);

        QProcess second;
        service.start(second);
        QVERIFY(second.waitForFinished(20000));
        QCOMPARE(second.exitCode(), int(ExitCode::StartFailed));
        const QByteArray refused = second.readAllStandardError();
        QVERIFY2(refused.contains("<3>Another Corvalo station is running"), refused.constData());

        // Room again: the held call goes in.
        QVERIFY(QFile::remove(disk.path() + QStringLiteral("/filler")));
        QTRY_COMPARE_WITH_TIMEOUT(
            service.rows(QStringLiteral("SELECT CallPointCode FROM CallTransactions")),
            QList<QVariantList>{{"0012"}}, 20000);
        ::kill(pid_t(station.processId()), SIGTERM);
        QVERIFY(station.waitForFinished(20000));
        QCOMPARE(station.exitCode(), int(ExitCode::Stopped));
    }

    // What ends the start is said at the error level, and the exit code says it failed.
    void endsWithAFailureWhenItCannotStart_data()
    {
        QTest::addColumn<QString>("failure");
        QTest::addColumn<QByteArray>("said");
        QTest::newRow("damaged database") << "damaged" << QByteArray("<3>Unusable Database");
        QTest::newRow("read-only database")
            << "read-only" << QByteArray("<3>Database Not Writable");
        QTest::newRow("another station on the database")
            << "locked" << QByteArray("<3>Another Corvalo station is running");
        QTest::newRow("another station, through a link to its database")
            << "linked" << QByteArray("<3>Another Corvalo station is running");
        QTest::newRow("data folder on a read-only mount")
            << "read-only mount" << QByteArray("<3>Database Not Writable: Corvalo cannot write ");
    }

    void endsWithAFailureWhenItCannotStart()
    {
        QFETCH(QString, failure);
        QFETCH(QByteArray, said);
        Service service;
        QProcess first;
        const QString database = Database::filePath(service.folder());
        std::optional<ReadOnlyFile> readOnly;
        SmallDisk disk;
        QTemporaryDir linkFolder;
        QString dataFolder = service.folder();
        if (failure == QLatin1String("read-only mount")) {
            if (!disk.isMounted())
                QSKIP("this test may not mount the filesystem it makes read-only");
            QVERIFY(QFile::rename(database, Database::filePath(disk.path())));
            QVERIFY(disk.makeReadOnly());
            dataFolder = disk.path();
        } else if (failure == QLatin1String("linked")) {
            // A folder holding nothing but a link to the running station's database.
            QVERIFY(QFile::link(database, Database::filePath(linkFolder.path())));
            dataFolder = linkFolder.path();
            service.start(first);
            QTRY_COMPARE_WITH_TIMEOUT(service.audit(), QStringList{"Started Corvalo"}, 20000);
        } else if (failure == QLatin1String("damaged")) {
            QFile file(database);
            QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write("not a database\n");
        } else if (failure == QLatin1String("read-only")) {
            // In the journal mode the station gives its database, where a read-only file once
            // opened without a word.
            TestDatabase::executeIn(database, QStringLiteral("PRAGMA journal_mode=WAL"));
            readOnly.emplace(database);
            if (!readOnly->failure().isEmpty())
                QSKIP(qPrintable(readOnly->failure()));
        } else {
            service.start(first);
            QTRY_COMPARE_WITH_TIMEOUT(service.audit(), QStringList{"Started Corvalo"}, 20000);
        }
        QProcess station;
        service.start(station, dataFolder, QString());
        QVERIFY(station.waitForFinished(20000));
        QCOMPARE(station.exitStatus(), QProcess::NormalExit);
        QCOMPARE(station.exitCode(), int(ExitCode::StartFailed));
        const QByteArray log = station.readAllStandardError();
        QVERIFY2(log.contains(said), log.constData());
        if (failure == QLatin1String("read-only mount"))
            QVERIFY2(log.contains("mounted read-only") && !log.contains("Incorrect Installation"),
                     log.constData());
        if (failure == QLatin1String("linked"))
            QCOMPARE(service.audit(), QStringList{"Started Corvalo"});
        if (first.state() != QProcess::NotRunning) {
            ::kill(pid_t(first.processId()), SIGTERM);
            QVERIFY(first.waitForFinished(20000));
        }
    }
};

QTEST_GUILESS_MAIN(tst_Headless)
#include "tst_headless.moc"

// The built program itself, in a folder of its own with its database and settings, taking
// calls from a pseudo-terminal and closing in order on SIGTERM.
#include "base/exitcode.h"
#include "databaseholder.h"
#include "pseudoterminal.h"
#include "smalldisk.h"
#include "station/singleinstance.h"
#include "store/database.h"
#include "testdatabase.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QSettings>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <memory>
#include <optional>

namespace {

// A program folder with the program, its database and its settings, and a receiver.
class Site
{
public:
    Site()
    {
        QVERIFY(QFile::copy(QStringLiteral(CORVALO_EXECUTABLE), program()));
        TestDatabase::createFile(database());
        QSettings settings(config() + QStringLiteral("/Corvalo/Corvalo.conf"),
                           QSettings::IniFormat);
        settings.setValue("Serial/COM1", receiver.slavePath());
        settings.setValue("Serial/ReceiverParity", "none");
    }

    QString program() const { return m_folder.filePath(QStringLiteral("corvalo")); }
    QString database() const
    {
        return Database::filePath(m_dataFolder.isEmpty() ? m_folder.path() : m_dataFolder);
    }
    // The database in another folder, as --database names it.
    void useDataFolder(const QString &folder) { m_dataFolder = folder; }
    QString config() const { return m_folder.filePath(QStringLiteral("config")); }
    QString state() const { return m_folder.filePath(QStringLiteral("state")); }

    // The web view on a free loopback port, for its health report.
    quint16 serveWebView()
    {
        QTcpServer probe;
        if (!probe.listen(QHostAddress::LocalHost))
            return 0;
        QSettings settings(config() + QStringLiteral("/Corvalo/Corvalo.conf"),
                           QSettings::IniFormat);
        settings.setValue("Web/Enabled", "true");
        settings.setValue("Web/Port", probe.serverPort());
        return probe.serverPort();
    }

    // The environment of a user: the settings here and a runtime folder of its own.
    QProcessEnvironment environment(const QString &user)
    {
        const QString runtime = m_folder.filePath(QStringLiteral("run-") + user);
        QDir(m_folder.path()).mkdir(QStringLiteral("run-") + user);
        QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), config());
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
        env.insert(QStringLiteral("XDG_STATE_HOME"), state());
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        return env;
    }

    void start(QProcess &station, const QString &user = QStringLiteral("a"))
    {
        station.setProcessEnvironment(environment(user));
        // What it says on standard error stays readable for the test.
        station.setProcessChannelMode(QProcess::ForwardedOutputChannel);
        station.start(program(), m_dataFolder.isEmpty()
                                     ? QStringList()
                                     : QStringList{QStringLiteral("--database"), m_dataFolder});
        QVERIFY(station.waitForStarted());
    }

    QList<QVariantList> rows(const QString &sql) { return TestDatabase::rowsIn(database(), sql); }

    QStringList audit() { return TestDatabase::auditIn(database()); }

    PseudoTerminal receiver;

private:
    QTemporaryDir m_folder;
    QString m_dataFolder;
};

// The held writes the station's health report counts, or -1 while it cannot be read.
int heldWrites(quint16 port)
{
    QNetworkAccessManager network;
    std::unique_ptr<QNetworkReply> reply(network.get(
        QNetworkRequest(QUrl(QStringLiteral("http://127.0.0.1:%1/api/health").arg(port)))));
    QSignalSpy finished(reply.get(), &QNetworkReply::finished);
    if (!reply->isFinished() && !finished.wait(10000))
        return -1;
    const QJsonObject health = QJsonDocument::fromJson(reply->readAll()).object();
    return health.isEmpty() ? -1 : health[u"database"][u"heldWrites"].toInt();
}

void terminate(QProcess &station)
{
    ::kill(pid_t(station.processId()), SIGTERM);
    QVERIFY(station.waitForFinished(20000));
    QCOMPARE(station.exitStatus(), QProcess::NormalExit);
    QCOMPARE(station.exitCode(), 0);
}

} // namespace

class tst_EndToEnd : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void callsAreRecordedAndTheStationClosesInOrder()
    {
        Site site;
        QProcess station;
        site.start(station);

        // Start-up ends, after the splash, with its audit entry.
        QTRY_COMPARE_WITH_TIMEOUT(site.audit(), QStringList{"Started Corvalo"}, 20000);

        // A second copy on the same database ends at once and leaves the first alone, also
        // when another user (another runtime folder) starts it.
        for (const QString &user : {QStringLiteral("a"), QStringLiteral("b")}) {
            QProcess second;
            site.start(second, user);
            QVERIFY(second.waitForFinished(10000));
            QCOMPARE(second.exitStatus(), QProcess::NormalExit);
            QCOMPARE(second.exitCode(), int(ExitCode::StartFailed));
            QVERIFY(second.readAllStandardError().contains("Another Corvalo station is running"));
        }
        QCOMPARE(site.audit(), QStringList{"Started Corvalo"});
        QVERIFY(site.receiver.write("NA0012\rNN0003\r"));
        QVERIFY(site.receiver.write("NC0012\r"));
        QTRY_COMPARE_WITH_TIMEOUT(
            site.rows(
                QStringLiteral("SELECT CallPointCode, CallCode, CallEnd <> '1899-12-30 00:00:00' "
                               "FROM CallTransactions ORDER BY TransID")),
            (QList<QVariantList>{{"0012", "NA", 1}, {"0003", "NN", 0}}), 10000);

        terminate(station);
        QCOMPARE(site.audit(), (QStringList{"Started Corvalo", "Close Corvalo"}));
        QSettings saved(site.config() + QStringLiteral("/Corvalo/Corvalo.conf"),
                        QSettings::IniFormat);
        QVERIFY(saved.contains("Window/Width"));
    }

    void terminationDuringStartUpEndsAtOnce()
    {
        Site site;
        QProcess station;
        site.start(station);
        // Its lock taken: its signal handlers are in place and the splash is next.
        QTRY_VERIFY_WITH_TIMEOUT(
            QFileInfo::exists(site.database() + QLatin1String(SingleInstance::Suffix)), 30000);
        terminate(station);
        QCOMPARE(site.audit(), QStringList());
    }

    // A service manager or a script sees a failed start: a code other than 0 and the reason on
    // standard error, also where a box said it, and where there is no desktop at all.
    void failedStartsSaySoAndEndWithAFailure_data()
    {
        QTest::addColumn<QString>("failure");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QByteArray>("said");

        QTest::newRow("no database")
            << "database" << int(ExitCode::StartFailed) << QByteArray("Cannot find DB");
        QTest::newRow("unusable database")
            << "damaged" << int(ExitCode::StartFailed) << QByteArray("Unusable Database");
        QTest::newRow("no desktop")
            << "display" << int(ExitCode::NoDesktop) << QByteArray("needs a desktop");
        QTest::newRow("data folder on a read-only mount")
            << "read-only mount" << int(ExitCode::StartFailed)
            << QByteArray("Database Not Writable: Corvalo cannot write ");
    }

    void failedStartsSaySoAndEndWithAFailure()
    {
        QFETCH(QString, failure);
        QFETCH(int, exitCode);
        QFETCH(QByteArray, said);
        Site site;
        SmallDisk disk;
        QStringList arguments;
        if (failure == QLatin1String("read-only mount")) {
            if (!disk.isMounted())
                QSKIP("this test may not mount the filesystem it makes read-only");
            QVERIFY(QFile::rename(site.database(), Database::filePath(disk.path())));
            QVERIFY(disk.makeReadOnly());
            arguments = QStringList{QStringLiteral("--database"), disk.path()};
        } else if (failure == QLatin1String("database")) {
            QVERIFY(QFile::remove(site.database()));
        } else if (failure == QLatin1String("damaged")) {
            QFile file(site.database());
            QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write("not a database\n");
        }
        QProcess station;
        QProcessEnvironment env = site.environment(QStringLiteral("a"));
        if (failure == QLatin1String("display")) {
            for (const char *name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"})
                env.remove(QLatin1String(name));
        }
        station.setProcessEnvironment(env);
        station.start(site.program(), arguments);
        QByteArray errors;
        QTRY_VERIFY_WITH_TIMEOUT((errors += station.readAllStandardError()).contains(said), 20000);
        if (failure == QLatin1String("read-only mount"))
            QTRY_VERIFY_WITH_TIMEOUT(
                (errors += station.readAllStandardError()).contains("mounted read-only"), 20000);
        // A box that nobody answers stands until the station is told to end.
        if (station.state() != QProcess::NotRunning) {
            ::kill(pid_t(station.processId()), SIGTERM);
            QTRY_COMPARE_WITH_TIMEOUT(station.state(), QProcess::NotRunning, 20000);
        }
        QCOMPARE(station.exitStatus(), QProcess::NormalExit);
        QCOMPARE(station.exitCode(), exitCode);
    }

    // The box about an unusable stored value stands with nobody to answer it; a stop request
    // still ends the program, with its close in the log.
    void terminationDuringAStartUpBoxEndsTheProgram()
    {
        Site site;
        QSettings(site.config() + QStringLiteral("/Corvalo/Corvalo.conf"), QSettings::IniFormat)
            .setValue("Settings/AutoRemoveCall", "abc");
        QProcess station;
        site.start(station);
        const QStringList started{"Started Corvalo", "AutoRemoveCall='abc' unusable, using 1"};
        QTRY_COMPARE_WITH_TIMEOUT(site.audit(), started, 20000);
        terminate(station);
        QCOMPARE(site.audit(), started + QStringList{"Close Corvalo"});
    }

    // A web view that cannot start (off the loopback without a key, or its port taken by
    // another program) keeps no box between the start and the first call recorded.
    void webViewThatCannotStartHoldsNothingUp_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("portTaken");
        QTest::addColumn<QString>("said");
        QTest::newRow("off the loopback without a key")
            << "0.0.0.0" << false << "listens on 0.0.0.0";
        QTest::newRow("its port taken") << "127.0.0.1" << true << "cannot listen";
    }

    void webViewThatCannotStartHoldsNothingUp()
    {
        QFETCH(QString, address);
        QFETCH(bool, portTaken);
        QFETCH(QString, said);
        Site site;
        QTcpServer other;
        QVERIFY(other.listen(QHostAddress::LocalHost));
        if (!portTaken)
            other.close();
        {
            QSettings settings(site.config() + QStringLiteral("/Corvalo/Corvalo.conf"),
                               QSettings::IniFormat);
            settings.setValue("Web/Enabled", "true");
            settings.setValue("Web/Address", address);
            settings.setValue("Web/Port", other.serverPort());
        }
        QProcess station;
        site.start(station);
        QVERIFY(site.receiver.write("NN0011\r"));
        QTRY_COMPARE_WITH_TIMEOUT(
            site.rows(QStringLiteral("SELECT CallPointCode FROM CallTransactions")),
            (QList<QVariantList>{{"0011"}}), 20000);
        // Said once the receiver is open: perhaps after the call came.
        QTRY_COMPARE_WITH_TIMEOUT(site.audit().filter(QStringLiteral("Web view off: ")).size(), 1,
                                  20000);
        const QStringList off = site.audit().filter(QStringLiteral("Web view off: "));
        QVERIFY2(off.first().contains(said), qPrintable(off.first()));
        terminate(station);
    }

    void lockOfAKilledStationIsTakenOver()
    {
        Site site;
        QProcess killed;
        site.start(killed);
        QTRY_COMPARE_WITH_TIMEOUT(site.audit(), QStringList{"Started Corvalo"}, 20000);
        killed.kill();
        QVERIFY(killed.waitForFinished());

        QProcess station;
        site.start(station, QStringLiteral("b"));
        QTRY_COMPARE_WITH_TIMEOUT(site.audit(), (QStringList{"Started Corvalo", "Started Corvalo"}),
                                  20000);
        terminate(station);
    }

    // Calls the database refuses until the close are kept for the next start: beside the
    // database, or, when nothing can be written there, in the user's state folder; when no
    // place takes them, each is written out on standard error and counted as lost.
    void callsHeldAtCloseAreWrittenAtTheNextStart_data()
    {
        QTest::addColumn<bool>("diskFull");
        QTest::addColumn<bool>("secondTakesNone");
        QTest::newRow("the database locked: beside it") << false << false;
        QTest::newRow("its disk full: in the second place") << true << false;
        QTest::newRow("its disk full: in no place") << true << true;
    }

    void callsHeldAtCloseAreWrittenAtTheNextStart()
    {
        QFETCH(bool, diskFull);
        QFETCH(bool, secondTakesNone);
        Site site;
        SmallDisk disk;
        if (diskFull) {
            if (!disk.isMounted())
                QSKIP("this test may not mount the small filesystem it fills");
            QVERIFY(QFile::rename(site.database(), Database::filePath(disk.path())));
            site.useDataFolder(disk.path());
            // A disk this small is always low on space; that warning is not this test's.
            QSettings(site.config() + QStringLiteral("/Corvalo/Corvalo.conf"), QSettings::IniFormat)
                .setValue("Settings/LowDiskWarningMB", "0");
        }
        const quint16 web = site.serveWebView();
        QVERIFY(web != 0);
        QProcess station;
        site.start(station);
        station.setProcessChannelMode(QProcess::SeparateChannels);
        QTRY_COMPARE_WITH_TIMEOUT(site.audit(), QStringList{"Started Corvalo"}, 20000);
        QVERIFY(site.receiver.write("NN5003\r"));
        QTRY_COMPARE(site.rows(QStringLiteral("SELECT count(*) FROM CallTransactions")),
                     (QList<QVariantList>{{1}}));
        if (secondTakesNone) // a file where its folder should be
            QVERIFY(QFile(site.state()).open(QIODevice::WriteOnly));
        {
            std::optional<DatabaseHolder> holder;
            if (diskFull)
                disk.fill();
            else
                holder.emplace(site.database());
            QVERIFY(site.receiver.write("NN5004\rNC5003\r"));
            QTRY_VERIFY_WITH_TIMEOUT(heldWrites(web) == 2, 20000);
            terminate(station);
        }
        const QString said = QString::fromUtf8(station.readAllStandardError());
        QCOMPARE(site.rows(QStringLiteral("SELECT count(*) FROM CallTransactions")),
                 (QList<QVariantList>{{1}}));
        if (secondTakesNone) {
            // The two calls and the closing entry, each in full.
            QVERIFY2(said.contains(QStringLiteral("3 held writes are lost")), qPrintable(said));
            QCOMPARE(said.count(QStringLiteral("Corvalo: lost write: ")), 3);
            QVERIFY(said.contains(QStringLiteral("5004")));
            QVERIFY(said.contains(QStringLiteral("Close Corvalo")));
            return;
        }
        QFile::remove(disk.path() + QStringLiteral("/filler"));

        QProcess next;
        site.start(next);
        QTRY_COMPARE_WITH_TIMEOUT(site.audit().size(), 4, 20000);
        const QStringList audit = site.audit();
        QCOMPARE(audit.mid(0, 3),
                 (QStringList{"Started Corvalo", "Started Corvalo", "Close Corvalo"}));
        QVERIFY(audit.at(3).startsWith(QStringLiteral("Held writes replayed")));
        QCOMPARE(site.rows(QStringLiteral("SELECT CallPointCode, CallEnd <> '1899-12-30 00:00:00' "
                                          "FROM CallTransactions ORDER BY TransID")),
                 (QList<QVariantList>{{"5003", 1}, {"5004", 0}}));
        QTRY_VERIFY(QDir(site.state() + QStringLiteral("/Corvalo")).isEmpty());
        QTRY_VERIFY(!QFile::exists(site.database() + QStringLiteral(".held")));
        terminate(next);
    }
};

QTEST_GUILESS_MAIN(tst_EndToEnd)
#include "tst_endtoend.moc"

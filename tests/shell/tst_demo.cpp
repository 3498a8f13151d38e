// The built program's demo, run as a newcomer runs it: calls from a simulated ward in a database
// of its own, the station's own settings and database left alone, nothing left running after.
#include "base/runtimesettings.h"
#include "demo/demo.h"
#include "station/settingsstore.h"
#include "store/database.h"
#include "testdatabase.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <map>

using namespace std::chrono_literals;

namespace {

// Every file under a folder with a digest of its bytes.
QMap<QString, QByteArray> snapshot(const QString &folder)
{
    // Maps each file's path to the SHA-256 digest of its bytes, so comparing two snapshots reveals
    // any added, removed or changed file.
    QMap<QString, QByteArray> files;
    // Hidden files and subfolders are included; files that cannot be opened are left out of the
    // map.
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile file(it.next());
        if (file.open(QIODevice::ReadOnly))
            files.insert(file.fileName(),
                         QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256));
    }
    return files;
}

// The processes a process has started and that still run.
QStringList childrenOf(qint64 pid)
{
    QStringList children;
    // Reads Linux's /proc/<pid>/task/<tid>/children for each thread; each file lists child process
    // ids separated by spaces.
    QDirIterator tasks(QStringLiteral("/proc/%1/task").arg(pid), QDir::Dirs | QDir::NoDotAndDotDot);
    while (tasks.hasNext()) {
        QFile file(tasks.next() + QStringLiteral("/children"));
        if (file.open(QIODevice::ReadOnly))
            children +=
                QString::fromLatin1(file.readAll()).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    }
    // Empty when no child runs, and also when the process or its /proc folder no longer exists.
    return children;
}

} // namespace

class tst_Demo : public QObject
{
    Q_OBJECT

private:
    QString path(const QString &name) const { return m_folder.filePath(name); }

    QProcessEnvironment environment() const
    {
        // Config, data and runtime folders are redirected into the temporary folder so the program
        // never touches the user's real ones; the offscreen platform lets it run without a
        // display.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), path(QStringLiteral("config")));
        env.insert(QStringLiteral("XDG_DATA_HOME"), path(QStringLiteral("data")));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), path(QStringLiteral("run")));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        return env;
    }

    QTemporaryDir m_folder;

private Q_SLOTS:
    void initTestCase()
    {
        // The runtime folder is given owner-only permissions, as the XDG base directory
        // specification requires of XDG_RUNTIME_DIR.
        QVERIFY(QDir(m_folder.path()).mkdir(QStringLiteral("run")));
        QFile::setPermissions(path(QStringLiteral("run")),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    void demoRecordsWardCallsAndLeavesTheStationAlone()
    {
        // A station as it was set up: its program, its database and its settings.
        const QString program = path(QStringLiteral("corvalo"));
        // A copy of the built program, placed beside a database created for the station, is what
        // the demo must leave untouched.
        QVERIFY(QFile::copy(QStringLiteral(CORVALO_EXECUTABLE), program));
        TestDatabase::createFile(Database::filePath(m_folder.path()));
        {
            QSettings settings(path(QStringLiteral("config/Corvalo/Corvalo.conf")),
                               QSettings::IniFormat);
            // The QSettings object is destroyed at the end of this block, which writes the file to
            // disk before the snapshot is taken.
            settings.setValue("Settings/Port", "7");
            settings.setValue("Serial/COM7", "/dev/ttyUSB3");
            settings.setValue("Window/Width", "12000");
        }
        const auto settingsBefore = snapshot(path(QStringLiteral("config")));
        const QByteArray databaseBefore =
            snapshot(m_folder.path()).value(Database::filePath(m_folder.path()));
        // A missing file would give an empty digest, so this proves the station's database was
        // actually captured.
        QVERIFY(!databaseBefore.isEmpty());

        QProcess demo;
        demo.setProcessEnvironment(environment());
        demo.setProcessChannelMode(QProcess::ForwardedChannels);
        demo.start(program, {QStringLiteral("--demo")});
        QVERIFY(demo.waitForStarted());

        // Calls from the demo directory's rooms, recorded under their names.
        const QString demoDatabase =
            Database::filePath(path(QStringLiteral("data/Corvalo/Corvalo/demo")));
        // Waits up to 30 seconds for the first recorded call in the demo's own database under the
        // data folder.
        QTRY_VERIFY_WITH_TIMEOUT(
            !TestDatabase::rowsIn(demoDatabase,
                                  QStringLiteral("SELECT TransID FROM CallTransactions"))
                 .isEmpty(),
            30000);
        // Any call whose CallPoint is not a DisplayValue in CallPoints would be listed by its
        // code; none is expected.
        QCOMPARE(TestDatabase::rowsIn(demoDatabase,
                                      QStringLiteral("SELECT CallPointCode FROM CallTransactions "
                                                     "WHERE CallPoint NOT IN (SELECT DisplayValue "
                                                     "FROM CallPoints)")),
                 QList<QVariantList>());
        // The demo directory is expected to hold exactly 8 points named "Room ...".
        QCOMPARE(TestDatabase::rowsIn(demoDatabase,
                                      QStringLiteral("SELECT COUNT(*) FROM CallPoints WHERE "
                                                     "DisplayValue LIKE 'Room %'")),
                 (QList<QVariantList>{{8}}));

        // The simulator runs inside the program: nothing else was started.
        QCOMPARE(childrenOf(demo.processId()), QStringList());

        ::kill(pid_t(demo.processId()), SIGTERM);
        // SIGTERM must lead to a normal exit with code 0 within 10 seconds, logged as a start
        // followed by a close.
        QVERIFY(demo.waitForFinished(10000));
        QCOMPARE(demo.exitStatus(), QProcess::NormalExit);
        QCOMPARE(demo.exitCode(), 0);
        QCOMPARE(
            TestDatabase::rowsIn(demoDatabase,
                                 QStringLiteral("SELECT [Action] FROM AppActivity ORDER BY rowid")),
            (QList<QVariantList>{{"Started Corvalo"}, {"Close Corvalo"}}));

        // The settings folder, the station's database and the absence of its -wal file together
        // show the demo wrote nothing to the station.
        QCOMPARE(snapshot(path(QStringLiteral("config"))), settingsBefore);
        QCOMPARE(snapshot(m_folder.path()).value(Database::filePath(m_folder.path())),
                 databaseBefore);
        QVERIFY(!QFile::exists(Database::filePath(m_folder.path()) + QStringLiteral("-wal")));
    }

    // Within its first two minutes the demo shows a call reminded of and one escalated, and
    // later a few more: its own settings' thresholds against its traffic, for any seed.
    void demoCallsWaitPastTheThresholds()
    {
        Demo demo;
        QString error;
        // The demo is prepared in a folder of its own; on failure the error text explains why.
        QVERIFY2(demo.prepare(path(QStringLiteral("thresholds")), &error), qPrintable(error));
        RuntimeSettings settings;
        // The thresholds are the defaults that SettingsStore reads into RuntimeSettings.
        SettingsStore().read(settings);
        const std::map<ReceiverMessage::Kind, std::pair<qint32, qint32>> thresholds{
            {ReceiverMessage::Kind::NormalCall,
             {settings.NormalReminderAfter, settings.NormalEscalateAfter}},
            {ReceiverMessage::Kind::AssistCall,
             {settings.AssistReminderAfter, settings.AssistEscalateAfter}}};
        // Each reminder comes strictly before its escalation, so any call counted as escalated
        // below was also reminded of.
        for (const auto &[kind, threshold] : thresholds)
            QVERIFY(threshold.first > 0 && threshold.first < threshold.second);

        const std::chrono::milliseconds watched = 2min;
        const std::chrono::milliseconds watchedLonger = 10min;
        // For seeds 0 to 99, the traffic is replayed without a clock by summing step delays into
        // now.
        for (quint32 seed = 0; seed < 100; ++seed) {
            TrafficGenerator traffic(Demo::traffic(seed));
            // Calls by point: when they started, and the seconds of their kind's escalation.
            std::map<int, std::pair<std::chrono::milliseconds, std::chrono::seconds>> open;
            std::chrono::milliseconds now{0};
            std::optional<std::chrono::milliseconds> firstEscalation;
            int escalations = 0;
            // Counts a call whose open time reaches its escalation threshold and keeps the
            // earliest moment, start plus threshold. Example: started at 30 s with a 60 s
            // threshold and cancelled at 100 s, it was open 70 s, so it counts and escalated at 90
            // s.
            const auto escalated = [&](std::chrono::milliseconds start, std::chrono::seconds after,
                                       std::chrono::milliseconds end) {
                if (end - start < after)
                    return;
                ++escalations;
                if (!firstEscalation || start + after < *firstEscalation)
                    firstEscalation = start + after;
            };
            // The last step may pass ten minutes, so a cancel's end is clamped to the watched
            // window.
            while (now < watchedLonger) {
                const TrafficGenerator::Step step = traffic.next();
                now += step.delay;
                if (step.kind == ReceiverMessage::Kind::Cancel) {
                    const auto call = open.at(step.point);
                    escalated(call.first, call.second, std::min(now, watchedLonger));
                    open.erase(step.point);
                } else {
                    // A new call at a point replaces any open call there and restarts its timing
                    // with that kind's escalation seconds.
                    open[step.point] = {now, std::chrono::seconds(thresholds.at(step.kind).second)};
                }
            }
            // Calls still open when the ten minutes end are measured up to the window's end.
            for (const auto &[point, call] : open)
                escalated(call.first, call.second, watchedLonger);
            // Every seed must escalate once within the first two minutes and at least three times
            // within ten.
            QVERIFY2(firstEscalation && *firstEscalation <= watched,
                     qPrintable(QStringLiteral("seed %1").arg(seed)));
            QVERIFY2(
                escalations >= 3,
                qPrintable(QStringLiteral("seed %1: %2 escalations").arg(seed).arg(escalations)));
        }
    }

    // Help and version answer without a display.
    void answersWithoutADisplay_data()
    {
        QTest::addColumn<QString>("option");
        QTest::addColumn<QString>("expected");
        // The version line must match exactly; for help, only the --database option is required to
        // appear in the output.
        QTest::newRow("version") << "--version"
                                 << "Corvalo 2.0.0\n";
        QTest::newRow("help") << "--help"
                              << "--database <PATH>";
    }

    void answersWithoutADisplay()
    {
        QFETCH(QString, option);
        QFETCH(QString, expected);
        QProcess program;
        QProcessEnvironment env = environment();
        // With no platform and no display variables, the program must still answer, exit with code
        // 0 and print to standard output.
        env.remove(QStringLiteral("QT_QPA_PLATFORM"));
        env.remove(QStringLiteral("DISPLAY"));
        env.remove(QStringLiteral("WAYLAND_DISPLAY"));
        program.setProcessEnvironment(env);
        program.start(QStringLiteral(CORVALO_EXECUTABLE), {option});
        QVERIFY(program.waitForFinished(10000));
        QCOMPARE(program.exitCode(), 0);
        QVERIFY2(QString::fromLocal8Bit(program.readAllStandardOutput()).contains(expected),
                 qPrintable(expected));
    }
};

// The test itself needs no GUI application; the program it starts chooses its own platform.
QTEST_GUILESS_MAIN(tst_Demo)
#include "tst_demo.moc"

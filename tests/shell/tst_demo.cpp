// The built program's demo, run as a newcomer runs it: calls from a simulated ward in a database
// of its own, the station's own settings and database left alone, nothing left running after.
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

namespace {

// Every file under a folder with a digest of its bytes.
QMap<QString, QByteArray> snapshot(const QString &folder)
{
    QMap<QString, QByteArray> files;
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
    QDirIterator tasks(QStringLiteral("/proc/%1/task").arg(pid), QDir::Dirs | QDir::NoDotAndDotDot);
    while (tasks.hasNext()) {
        QFile file(tasks.next() + QStringLiteral("/children"));
        if (file.open(QIODevice::ReadOnly))
            children +=
                QString::fromLatin1(file.readAll()).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    }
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
        QVERIFY(QDir(m_folder.path()).mkdir(QStringLiteral("run")));
        QFile::setPermissions(path(QStringLiteral("run")),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    void demoRecordsWardCallsAndLeavesTheStationAlone()
    {
        // A station as it was set up: its program, its database and its settings.
        const QString program = path(QStringLiteral("corvalo"));
        QVERIFY(QFile::copy(QStringLiteral(CORVALO_EXECUTABLE), program));
        TestDatabase::createFile(Database::filePath(m_folder.path()));
        {
            QSettings settings(path(QStringLiteral("config/Corvalo/Corvalo.conf")),
                               QSettings::IniFormat);
            settings.setValue("Settings/Port", "7");
            settings.setValue("Serial/COM7", "/dev/ttyUSB3");
            settings.setValue("Window/Width", "12000");
        }
        const auto settingsBefore = snapshot(path(QStringLiteral("config")));
        const QByteArray databaseBefore =
            snapshot(m_folder.path()).value(Database::filePath(m_folder.path()));
        QVERIFY(!databaseBefore.isEmpty());

        QProcess demo;
        demo.setProcessEnvironment(environment());
        demo.setProcessChannelMode(QProcess::ForwardedChannels);
        demo.start(program, {QStringLiteral("--demo")});
        QVERIFY(demo.waitForStarted());

        // Calls from the demo directory's rooms, recorded under their names.
        const QString demoDatabase =
            Database::filePath(path(QStringLiteral("data/Corvalo/Corvalo/demo")));
        QTRY_VERIFY_WITH_TIMEOUT(
            !TestDatabase::rowsIn(demoDatabase,
                                  QStringLiteral("SELECT TransID FROM CallTransactions"))
                 .isEmpty(),
            30000);
        QCOMPARE(TestDatabase::rowsIn(demoDatabase,
                                      QStringLiteral("SELECT CallPointCode FROM CallTransactions "
                                                     "WHERE CallPoint NOT IN (SELECT DisplayValue "
                                                     "FROM CallPoints)")),
                 QList<QVariantList>());
        QCOMPARE(TestDatabase::rowsIn(demoDatabase,
                                      QStringLiteral("SELECT COUNT(*) FROM CallPoints WHERE "
                                                     "DisplayValue LIKE 'Room %'")),
                 (QList<QVariantList>{{8}}));

        // The simulator runs inside the program: nothing else was started.
        QCOMPARE(childrenOf(demo.processId()), QStringList());

        ::kill(pid_t(demo.processId()), SIGTERM);
        QVERIFY(demo.waitForFinished(10000));
        QCOMPARE(demo.exitStatus(), QProcess::NormalExit);
        QCOMPARE(demo.exitCode(), 0);
        QCOMPARE(
            TestDatabase::rowsIn(demoDatabase,
                                 QStringLiteral("SELECT [Action] FROM AppActivity ORDER BY rowid")),
            (QList<QVariantList>{{"Started Corvalo"}, {"Close Corvalo"}}));

        QCOMPARE(snapshot(path(QStringLiteral("config"))), settingsBefore);
        QCOMPARE(snapshot(m_folder.path()).value(Database::filePath(m_folder.path())),
                 databaseBefore);
        QVERIFY(!QFile::exists(Database::filePath(m_folder.path()) + QStringLiteral("-wal")));
    }

    // Help and version answer without a display.
    void answersWithoutADisplay_data()
    {
        QTest::addColumn<QString>("option");
        QTest::addColumn<QString>("expected");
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

QTEST_GUILESS_MAIN(tst_Demo)
#include "tst_demo.moc"

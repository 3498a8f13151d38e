// The built program, with its window and without, told to stop by one signal or by several in
// a row (Ctrl+C pressed twice, a service stop followed by a kill) at any moment: it closes
// once, keeps what the database refuses for the next start, which writes it once, and ends
// with 0.
#include "base/exitcode.h"
#include "databaseholder.h"
#include "pseudoterminal.h"
#include "store/database.h"
#include "store/heldwritefile.h"
#include "store/heldwritejournal.h"
#include "store/storedtime.h"
#include "testdatabase.h"

#include <QDir>
#include <QFile>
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

enum class Moment { StartUp, Running, ClosingWithWritesHeld, Replaying };

// A station's data folder, settings and receiver, and the program run on them.
class Station
{
public:
    explicit Station(bool window) : m_window(window)
    {
        TestDatabase::createFile(database());
        QSettings settings(m_folder.filePath(QStringLiteral("config/Corvalo/Corvalo.conf")),
                           QSettings::IniFormat);
        settings.setValue("Serial/COM1", receiver.slavePath());
        settings.setValue("Serial/ReceiverParity", "none");
        settings.setValue("Web/Enabled", "true");
        settings.setValue("Web/Port", m_webPort);
    }

    QString database() const { return Database::filePath(m_folder.path()); }
    QString journalPath() const { return HeldWriteJournal::besidePath(database()); }

    // The program on this folder: its window on the offscreen platform, or none.
    void start(QProcess &process, bool window)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_folder.filePath(QStringLiteral("config")));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_folder.path());
        env.insert(QStringLiteral("XDG_STATE_HOME"), m_folder.filePath(QStringLiteral("state")));
        if (window)
            env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        process.setProcessEnvironment(env);
        process.setProcessChannelMode(QProcess::SeparateChannels);
        QStringList arguments{QStringLiteral("--database"), m_folder.path()};
        if (!window)
            arguments.prepend(QStringLiteral("--headless"));
        process.start(QStringLiteral(CORVALO_EXECUTABLE), arguments);
        QVERIFY(process.waitForStarted());
    }
    void start(QProcess &process) { start(process, m_window); }

    // The program has its lock file open: it has taken over the signals that end a process.
    static bool holdsItsLock(const QProcess &process, const QString &database)
    {
        const QString lock = database + QStringLiteral(".lock");
        const QDir fds(QStringLiteral("/proc/%1/fd").arg(process.processId()));
        for (const QFileInfo &fd : fds.entryInfoList(QDir::Files | QDir::System))
            if (fd.symLinkTarget() == lock)
                return true;
        return false;
    }
    bool holdsItsLock(const QProcess &process) const { return holdsItsLock(process, database()); }

    // The writes the station holds, as its health report counts them; -1 while the web view
    // does not answer (not yet started, or stopped by the close).
    int heldWrites()
    {
        std::unique_ptr<QNetworkReply> reply(m_network.get(QNetworkRequest(
            QUrl(QStringLiteral("http://127.0.0.1:%1/api/health").arg(m_webPort)))));
        QSignalSpy finished(reply.get(), &QNetworkReply::finished);
        if (!reply->isFinished() && !finished.wait(20000))
            return -1;
        const QJsonObject health = QJsonDocument::fromJson(reply->readAll()).object();
        return health.isEmpty() ? -1 : health[u"database"][u"heldWrites"].toInt();
    }

    QList<QVariantList> rows(const QString &sql) { return TestDatabase::rowsIn(database(), sql); }

    QStringList audit() { return TestDatabase::auditIn(database()); }

    QStringList journal() const { return TestDatabase::journalBeside(database()); }

    // A journal as a close long ago left it: a call a batch, so long that its replay lasts.
    void plantJournal(int calls)
    {
        QFile file(journalPath());
        QVERIFY(file.open(QIODevice::WriteOnly));
        const QDateTime start(QDate(2026, 3, 14), QTime(10, 0));
        for (int i = 0; i < calls; ++i) {
            RecordWrite write;
            write.callPointCode = QString::number(i).rightJustified(4, u'0');
            write.callPoint = QStringLiteral("Room ") + write.callPointCode;
            write.callCode = QStringLiteral("NN");
            write.callStart = start.addSecs(i);
            write.callEnd = StoredTime::zero();
            QVERIFY(file.write(HeldWriteFile::line({HeldWriteFile::newId(), {write}})) > 0);
        }
    }

    PseudoTerminal receiver;

private:
    static quint16 freePort()
    {
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost);
        return probe.serverPort();
    }

    bool m_window;
    QTemporaryDir m_folder;
    quint16 m_webPort = freePort();
    QNetworkAccessManager m_network;
};

QString logOf(QProcess &process)
{
    return QString::fromUtf8(process.readAllStandardError());
}

constexpr int ReplayedCalls = 1500;

} // namespace

class tst_StopSignals : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The stations start as from a terminal, whatever started the test.
    void initTestCase() { std::signal(SIGHUP, SIG_DFL); }

    void oneCloseWhateverTheSignals_data()
    {
        QTest::addColumn<bool>("window");
        QTest::addColumn<Moment>("moment");
        QTest::addColumn<QList<int>>("signalsSent");
        const std::pair<const char *, Moment> moments[] = {
            {"at start-up", Moment::StartUp},
            {"while running", Moment::Running},
            {"while closing with writes held", Moment::ClosingWithWritesHeld},
            {"during a replay", Moment::Replaying}};
        const std::pair<const char *, QList<int>> sent[] = {
            {"SIGTERM", {SIGTERM}},
            {"SIGINT twice", {SIGINT, SIGINT}},
            {"SIGTERM, SIGINT, SIGTERM", {SIGTERM, SIGINT, SIGTERM}}};
        for (const bool window : {true, false}) {
            for (const auto &[momentName, moment] : moments) {
                for (const auto &[signalName, numbers] : sent)
                    QTest::addRow("%s, %s, %s", window ? "window" : "headless", momentName,
                                  signalName)
                        << window << moment << numbers;
            }
        }
    }

    void oneCloseWhateverTheSignals()
    {
        QFETCH(bool, window);
        QFETCH(Moment, moment);
        QFETCH(QList<int>, signalsSent);
        Station station(window);
        if (moment == Moment::Replaying)
            station.plantJournal(ReplayedCalls);
        QProcess process;
        station.start(process);
        const pid_t pid = pid_t(process.processId());
        std::optional<DatabaseHolder> holder;

        switch (moment) {
        case Moment::StartUp:
            QTRY_VERIFY_WITH_TIMEOUT(station.holdsItsLock(process), 20000);
            break;
        case Moment::Running:
            QTRY_COMPARE_WITH_TIMEOUT(station.heldWrites(), 0, 30000);
            break;
        case Moment::ClosingWithWritesHeld:
            QTRY_COMPARE_WITH_TIMEOUT(station.heldWrites(), 0, 30000);
            holder.emplace(station.database());
            QVERIFY(station.receiver.write("NN0012\rNA0003\r"));
            QTRY_COMPARE_WITH_TIMEOUT(station.heldWrites(), 2, 30000);
            break;
        case Moment::Replaying:
            // Some batches are in, most are still to come.
            QTRY_VERIFY_WITH_TIMEOUT(
                station.audit().filter(QLatin1String(HeldWriteJournal::ReplayedAction)).size() > 0,
                30000);
            break;
        }
        ::kill(pid, signalsSent.first());
        // The close has begun: it stops the web view first.
        if (moment == Moment::ClosingWithWritesHeld)
            QTRY_COMPARE_WITH_TIMEOUT(station.heldWrites(), -1, 30000);
        for (const int number : signalsSent.mid(1))
            ::kill(pid, number);
        QVERIFY(process.waitForFinished(60000));
        holder.reset();
        const QString log = logOf(process);
        QVERIFY2(process.exitStatus() == QProcess::NormalExit, qPrintable(log));
        QVERIFY2(process.exitCode() == int(ExitCode::Stopped), qPrintable(log));

        // One close for one start, in the database or in the journal.
        const QStringList audit = station.audit() + station.journal();
        QVERIFY2(audit.count(QStringLiteral("Close Corvalo")) ==
                     audit.count(QStringLiteral("Started Corvalo")),
                 qPrintable(audit.filter(QStringLiteral(" Corvalo")).join(u'|')));
        QVERIFY(audit.count(QStringLiteral("Close Corvalo")) <= 1);
        if (moment != Moment::StartUp)
            QCOMPARE(audit.count(QStringLiteral("Close Corvalo")), 1);
        if (moment == Moment::ClosingWithWritesHeld)
            QCOMPARE(station.journal(), (QStringList{"0012", "0003", "Close Corvalo"}));
        if (moment != Moment::ClosingWithWritesHeld && moment != Moment::Replaying)
            return;

        // The next start writes what was kept, once.
        QProcess next;
        station.start(next, false);
        QTRY_VERIFY_WITH_TIMEOUT(!QFile::exists(station.journalPath()), 60000);
        ::kill(pid_t(next.processId()), SIGTERM);
        QVERIFY(next.waitForFinished(60000));
        QCOMPARE(next.exitCode(), int(ExitCode::Stopped));
        const int calls = moment == Moment::Replaying ? ReplayedCalls : 2;
        QCOMPARE(station.rows(QStringLiteral("SELECT count(*), count(DISTINCT CallPointCode) "
                                             "FROM CallTransactions")),
                 (QList<QVariantList>{{calls, calls}}));
        QCOMPARE(station.audit().count(QStringLiteral("Close Corvalo")), 2);
    }
};

QTEST_GUILESS_MAIN(tst_StopSignals)
#include "tst_stopsignals.moc"

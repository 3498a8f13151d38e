// A station without windows for the browser test: the call engine on a receiver device and
// the web view in front of it. Prints "listening PORT" once pages can be opened.
#include "base/clock.h"
#include "base/runtimesettings.h"
#include "intake/clsqueueitems.h"
#include "intake/receiverport.h"
#include "intake/soundplayer.h"
#include "station/dailycounts.h"
#include "station/waitingalarms.h"
#include "store/database.h"
#include "store/installeddatabase.h"
#include "webview/engineview.h"
#include "webview/webviewserver.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QSqlQuery>

#include <cstdio>

namespace {

// A SoundPlayer whose play ignores the name it is given, so the queue and the alarms can run with
// no audio output.
class SilentSounds final : public SoundPlayer
{
public:
    void play(const QString &) override {}
};

// Adds one CallPoints row from NUMBER=NAME: the text before the first '=' becomes [Value] and the
// text after it becomes DisplayValue, so "12=Room 12" gives "12" and "Room 12". With no '=',
// indexOf gives -1, so both columns get the whole entry. A failed insert ends the process.
void addCallPoint(QSqlDatabase &conn, const QString &entry)
{
    const qsizetype split = entry.indexOf(QLatin1Char('='));
    QSqlQuery insert(conn);
    insert.prepare(QStringLiteral("INSERT INTO CallPoints ([Value], DisplayValue) VALUES (?, ?)"));
    insert.addBindValue(entry.left(split));
    insert.addBindValue(entry.mid(split + 1));
    if (!insert.exec())
        qFatal("cannot add call point %s", qPrintable(entry));
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addPositionalArgument(QStringLiteral("database"), QStringLiteral("Corvalo.mdb to use"));
    parser.addPositionalArgument(QStringLiteral("device"), QStringLiteral("receiver device"));
    parser.addOption({QStringLiteral("name"), QStringLiteral("A call point, NUMBER=NAME."),
                      QStringLiteral("entry")});
    parser.addOption({QStringLiteral("remove-after"),
                      QStringLiteral("Seconds a finished call stays."), QStringLiteral("s"),
                      QStringLiteral("60")});
    parser.addOption({QStringLiteral("remind-after"),
                      QStringLiteral("Seconds before a normal call is reminded of."),
                      QStringLiteral("s"), QStringLiteral("120")});
    parser.addOption({QStringLiteral("escalate-after"),
                      QStringLiteral("Seconds before a normal call is escalated."),
                      QStringLiteral("s"), QStringLiteral("300")});
    parser.addOption({QStringLiteral("assist-remind-after"),
                      QStringLiteral("Seconds before an assist call is reminded of."),
                      QStringLiteral("s"), QStringLiteral("30")});
    parser.addOption({QStringLiteral("assist-escalate-after"),
                      QStringLiteral("Seconds before an assist call is escalated."),
                      QStringLiteral("s"), QStringLiteral("120")});
    parser.addOption({QStringLiteral("key"), QStringLiteral("The access key pages must give."),
                      QStringLiteral("key")});
    // process() ends the program on an unknown option or a missing option value.
    parser.process(app);
    const QStringList args = parser.positionalArguments();
    // Both the database path and the device are required; showHelp prints the usage and exits with
    // status 2.
    if (args.size() != 2)
        parser.showHelp(2);

    QString error;
    // Builds the database at the given path from the script named at build time; the open below
    // stops the run if no usable database results.
    createDatabaseFromScript(args[0], QStringLiteral(CORVALO_DATABASE_SCRIPT), &error);
    QSqlDatabase conn = QSqlDatabase::addDatabase(QLatin1String(Database::DriverName));
    if (!Database::OpenDatabaseConnection(conn, args[0]))
        qFatal("cannot open %s", qPrintable(args[0]));
    // Call points go in before the queue is initialised, one row per --name given.
    for (const QString &entry : parser.values(QStringLiteral("name")))
        addCallPoint(conn, entry);

    RuntimeSettings settings;
    // toInt gives 0 for text that is not a whole number, so a mistyped value becomes 0 seconds.
    settings.NormalReminderAfter = parser.value(QStringLiteral("remind-after")).toInt();
    settings.NormalEscalateAfter = parser.value(QStringLiteral("escalate-after")).toInt();
    settings.AssistReminderAfter = parser.value(QStringLiteral("assist-remind-after")).toInt();
    settings.AssistEscalateAfter = parser.value(QStringLiteral("assist-escalate-after")).toInt();
    SystemClock clock;
    SilentSounds sounds;
    clsQueueItems queue(settings, clock, sounds);
    queue.Init(conn, parser.value(QStringLiteral("remove-after")).toInt());
    ReceiverPort port;
    // Each batch of messages read from the receiver device is handed to the queue.
    QObject::connect(&port, &ReceiverPort::messagesArrived, &queue,
                     &clsQueueItems::ProcessCallPoint);
    SerialLine line;
    line.device = args[1];
    line.parity = QSerialPort::NoParity;
    // TestAndOpenPort reports a failure as a value; an empty result means the line is open.
    if (const auto failure = port.TestAndOpenPort(line))
        qFatal("cannot open %s: %s", qPrintable(line.device), qPrintable(failure->description));
    QTimer removal;
    QObject::connect(&removal, &QTimer::timeout, &queue, &clsQueueItems::ScanTimeout);
    // The queue is scanned once a second, so a finished call is removed up to about one second
    // after remove-after has passed.
    removal.start(1000);

    WaitingAlarms alarms(queue, settings, clock, sounds);
    alarms.start();
    DailyCounter counts(clock);
    counts.start(conn);
    // Each ended call makes the daily counts be worked out again.
    QObject::connect(&queue, &clsQueueItems::CallEnded, &counts, &DailyCounter::recount);

    // The view holds its parts by reference; they are locals of main, so they stay alive through
    // app.exec().
    EngineView view({queue, port, queue.recorder(), conn, clock, alarms, counts});
    WebViewServer server(view);
    WebViewSettings web;
    web.enabled = true;
    // Port 0 lets the server take any free port; the port it actually got is read back below.
    web.port = 0;
    web.accessKey = parser.value(QStringLiteral("key"));
    if (const auto problem = server.start(web))
        qFatal("%s", qPrintable(*problem));
    std::printf("listening %u\n", unsigned(server.port()));
    // Flushed at once because stdout is fully buffered when a test reads it through a pipe, and
    // the test waits for this line.
    std::fflush(stdout);
    return app.exec();
}

// A stand-in for the call-point receiver: plays a script or random ward traffic into a
// pseudo-terminal (or a real serial line) for the station to read.
#include "options.h"
#include "outputline.h"
#include "players.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <QTextStream>
#include <QTime>
#include <QTimer>

#include <csignal>
#include <memory>
#include <sys/signalfd.h>
#include <unistd.h>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// Time for the reader to take the last messages before the line closes.
constexpr auto DrainTime = 200ms;

void printLine(const QString &text)
{
    QTextStream(stdout) << text << Qt::endl;
}

void printError(const QString &text)
{
    QTextStream(stderr) << QCoreApplication::applicationName() << ": " << text << Qt::endl;
}

sigset_t terminationSignals()
{
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGTERM);
    return set;
}

// Ctrl-C and kill end the run through the event loop, so the line is closed properly. The
// signals are blocked before any thread starts (block()) and then read from a descriptor.
class TerminationWatch
{
public:
    static void block()
    {
        const sigset_t set = terminationSignals();
        pthread_sigmask(SIG_BLOCK, &set, nullptr);
    }

    TerminationWatch()
    {
        const sigset_t set = terminationSignals();
        m_fd = signalfd(-1, &set, SFD_NONBLOCK | SFD_CLOEXEC);
        if (m_fd < 0) {
            // Better killed outright than not at all.
            pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
            return;
        }
        m_notifier = std::make_unique<QSocketNotifier>(m_fd, QSocketNotifier::Read);
        QObject::connect(m_notifier.get(), &QSocketNotifier::activated, m_notifier.get(), [this] {
            signalfd_siginfo info;
            while (::read(m_fd, &info, sizeof info) == sizeof info) {
            }
            QCoreApplication::quit();
        });
    }
    ~TerminationWatch()
    {
        m_notifier.reset();
        if (m_fd >= 0)
            ::close(m_fd);
    }
    TerminationWatch(const TerminationWatch &) = delete;
    TerminationWatch &operator=(const TerminationWatch &) = delete;

private:
    int m_fd = -1;
    std::unique_ptr<QSocketNotifier> m_notifier;
};

} // namespace

int main(int argc, char *argv[])
{
    TerminationWatch::block();
    QCoreApplication app(argc, argv);
    const TerminationWatch terminationWatch;

    const ParsedOptions parsed = parseOptions(app.arguments());
    if (parsed.exitCode != Done) {
        printError(parsed.error);
        return parsed.exitCode;
    }
    const Options &options = parsed.options;

    OutputLine line;
    const bool opened = options.device.isEmpty()
                            ? line.openPseudoTerminal()
                            : line.openDevice(options.device, options.parity, options.stopBits);
    if (!opened) {
        printError(line.errorString());
        return Failed;
    }
    printLine(u"Receiver on %1"_s.arg(line.description()));
    if (options.random) {
        printLine(u"Random traffic, seed %1"_s.arg(options.traffic.seed));
        const double busiest = TrafficGenerator::busiestRate(options.traffic);
        if (options.traffic.rate > busiest)
            printError(u"note: these call points carry only about %1 messages a second"_s.arg(
                busiest, 0, 'g', 2));
    }

    QObject::connect(&line, &OutputLine::failed, &app, [](const QString &reason) {
        printError(reason);
        QCoreApplication::exit(Failed);
    });
    if (options.echo) {
        QObject::connect(&line, &OutputLine::sent, &app, [](const QByteArray &message) {
            printLine(QTime::currentTime().toString(u"HH:mm:ss.zzz") + u' ' +
                      QString::fromLatin1(message.chopped(1)));
        });
    }

    std::unique_ptr<QObject> player;
    const auto whenFinished = [&app, &options] {
        if (!options.stay)
            QTimer::singleShot(DrainTime, &app, &QCoreApplication::quit);
    };
    if (options.random) {
        auto traffic = std::make_unique<TrafficPlayer>(options.traffic, options.count, line);
        QObject::connect(traffic.get(), &TrafficPlayer::finished, &app, whenFinished);
        traffic->start();
        player = std::move(traffic);
    } else {
        auto script = std::make_unique<ScriptPlayer>(options.script, line);
        QObject::connect(script.get(), &ScriptPlayer::finished, &app, whenFinished);
        // Played from the event loop, so an immediate end still finds exec() running.
        QTimer::singleShot(0, script.get(), &ScriptPlayer::start);
        player = std::move(script);
    }
    return app.exec();
}

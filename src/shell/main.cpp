#include "base/clock.h"
#include "base/commandline.h"
#include "base/exitcode.h"
#include "base/systemlog.h"
#include "base/version.h"
#include "base/zonefile.h"
#include "central/centralforwarder.h"
#include "controls/ui/qtdialogs.h"
#include "demo/demo.h"
#include "hub/headlesshub.h"
#include "intake/soundplayer.h"
#include "shell/ui/desktopidentity.h"
#include "shell/ui/frmmain.h"
#include "station/callstation.h"
#include "station/headlessstation.h"
#include "station/settingsstore.h"
#include "station/terminationsignals.h"
#include "store/datafolder.h"
#include "webview/webview.h"

#include <QApplication>

#include <cstdlib>
#include <memory>
#include <optional>

namespace {

void nameApplication()
{
    QCoreApplication::setOrganizationName(QStringLiteral("Corvalo"));
    QCoreApplication::setApplicationName(QStringLiteral("Corvalo"));
    QCoreApplication::setApplicationVersion(Version::text());
}

QtMessageHandler qtMessages = nullptr;

// Without a display, Qt ends the process from inside the application's constructor with a core
// dump; a service manager or a script gets a reason and an exit code of our own instead.
void endWithoutDesktop(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type != QtFatalMsg)
        return qtMessages(type, context, message);
    tellStandardError(QString(), QStringLiteral("Corvalo needs a desktop to show its window, and "
                                                "none can be reached (%1).")
                                     .arg(message.section(u'\n', 0, 0)));
    std::_Exit(int(ExitCode::NoDesktop));
}

QStringList argumentList(int argc, char *argv[])
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    return arguments;
}

// The station's own data folder, made ready; nothing, with why on `error`, when it cannot be.
std::optional<QString> stationFolder(const CommandLine &command, QString *error)
{
    const DataFolder folder =
        DataFolder::choose(command.database(), SettingsStore().text(SettingsKey::DataFolder),
                           QCoreApplication::applicationDirPath());
    if (!folder.prepare(error))
        return std::nullopt;
    return folder.path;
}

const QString DataFolderRefusal = QStringLiteral("The data folder cannot be used: %1");

// The station and the services that run beside it.
void addServices(CallStation &station)
{
    station.addService(std::make_unique<WebView>(station));
    station.addService(std::make_unique<CentralForwarder>(station));
}

int runHeadless(int argc, char *argv[], const CommandLine &command)
{
    QCoreApplication app(argc, argv);
    TerminationSignals termination;
    nameApplication();
    QString error;
    const auto folder = stationFolder(command, &error);
    if (!folder) {
        SystemLog::write(SystemLog::Priority::Error, DataFolderRefusal.arg(error));
        return int(ExitCode::StartFailed);
    }
    SystemClock clock;
    SystemSoundPlayer sounds;
    CallStation station(
        {clock, sounds, *folder, commandLineSetsDebugMode(command.stationArguments())});
    addServices(station);
    return HeadlessStation(station, termination).exec();
}

int runHub(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    TerminationSignals termination;
    nameApplication();
    const SettingsStore store;
    RuntimeSettings runtime;
    store.read(runtime);
    return HeadlessHub(HubSettings::read(store), runtime, termination).exec();
}

int runDesktop(int argc, char *argv[], const CommandLine &command)
{
    qtMessages = qInstallMessageHandler(endWithoutDesktop);
    QApplication app(argc, argv);
    qInstallMessageHandler(qtMessages);
    // Taken over first, so that a stop early in start-up is the station's to handle.
    TerminationSignals termination;
    nameApplication();
    DesktopIdentity::apply();
    SystemClock clock;
    SystemSoundPlayer sounds;
    QtDialogs dialogs;

    const auto refuse = [&dialogs](const QString &title, const QString &text) {
        tellStandardError(title, text);
        dialogs.message(Dialogs::Icon::Stop, title, text);
        return int(ExitCode::StartFailed);
    };
    std::unique_ptr<Demo> demo;
    QString dataFolder;
    QString error;
    if (command.demo()) {
        demo = std::make_unique<Demo>();
        dataFolder = Demo::defaultFolder();
        if (!demo->prepare(dataFolder, &error))
            return refuse(QStringLiteral("Corvalo Demo"),
                          QStringLiteral("The demo cannot start: %1").arg(error));
    } else if (const auto folder = stationFolder(command, &error)) {
        dataFolder = *folder;
    } else {
        return refuse(QString(), DataFolderRefusal.arg(error));
    }

    CallStation station(
        {clock, sounds, dataFolder, commandLineSetsDebugMode(command.stationArguments())});
    addServices(station);
    frmMain window({station, dialogs, frmSplashscreen::DisposeDelay, demo != nullptr});
    dialogs.setParent(&window);

    QObject::connect(&window, &frmMain::exitRequested, &app,
                     [] { QCoreApplication::exit(int(ExitCode::Stopped)); });
    // A logout or a service stop: during start-up the station never starts; after it the
    // window closes as the user would, with its closing steps.
    QObject::connect(&termination, &TerminationSignals::terminationRequested, &window, [&window] {
        window.requestTermination();
        // Also ends the splash and any box or window left open.
        QCoreApplication::exit(int(ExitCode::Stopped));
    });

    if (!window.Load())
        return int(window.exitCode());
    if (demo)
        demo->startTraffic();
    return app.exec();
}

} // namespace

// The composition root: builds the station and its services, and hands them to a window or
// runs them without one.
int main(int argc, char *argv[])
{
    ZoneFile::readOnce();
    CommandLine command;
    command.parse(argumentList(argc, argv));
    if (command.answersAlone()) {
        // Help and version need no display.
        QCoreApplication app(argc, argv);
        nameApplication();
        return command.answer();
    }
    if (command.hub())
        return runHub(argc, argv);
    return command.headless() ? runHeadless(argc, argv, command) : runDesktop(argc, argv, command);
}

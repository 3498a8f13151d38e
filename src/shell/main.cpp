#include "commandline.h"
#include "controls/qtdialogs.h"
#include "demo/demo.h"
#include "frmmain.h"
#include "intake/soundplayer.h"
#include "shell/version.h"
#include "station/clock.h"
#include "station/settingsstore.h"
#include "station/terminationsignals.h"
#include "store/datafolder.h"

#include <QApplication>

#include <memory>

namespace {

void nameApplication()
{
    QCoreApplication::setOrganizationName(QStringLiteral("Corvalo"));
    QCoreApplication::setApplicationName(QStringLiteral("Corvalo"));
    QCoreApplication::setApplicationVersion(Version::text());
}

QStringList argumentList(int argc, char *argv[])
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    return arguments;
}

} // namespace

int main(int argc, char *argv[])
{
    CommandLine command;
    command.parse(argumentList(argc, argv));
    if (command.answersAlone()) {
        // Help and version need no display.
        QCoreApplication app(argc, argv);
        nameApplication();
        return command.answer();
    }

    QApplication app(argc, argv);
    // Taken over first, so that a stop early in start-up is the station's to handle.
    TerminationSignals termination;
    nameApplication();
    SystemClock clock;
    SystemSoundPlayer sounds;
    QtDialogs dialogs;

    std::unique_ptr<Demo> demo;
    QString dataFolder;
    QString error;
    if (command.demo()) {
        demo = std::make_unique<Demo>();
        dataFolder = Demo::defaultFolder();
        if (!demo->prepare(dataFolder, &error)) {
            dialogs.message(Dialogs::Icon::Stop, QStringLiteral("Corvalo Demo"),
                            QStringLiteral("The demo cannot start: %1").arg(error));
            return 1;
        }
    } else {
        const DataFolder folder =
            DataFolder::choose(command.database(), SettingsStore().text(SettingsKey::DataFolder),
                               QCoreApplication::applicationDirPath());
        if (!folder.prepare(&error)) {
            dialogs.message(Dialogs::Icon::Stop, QString(),
                            QStringLiteral("The data folder cannot be used: %1").arg(error));
            return 1;
        }
        dataFolder = folder.path;
    }

    frmMain window({clock, sounds, dialogs, dataFolder, command.stationArguments(),
                    frmSplashscreen::DisposeDelay, demo != nullptr});
    dialogs.setParent(&window);

    QObject::connect(&window, &frmMain::exitRequested, &app, [] { QCoreApplication::exit(0); });
    // A logout or a service stop: during start-up the station never starts; after it the
    // window closes as the user would, with its closing steps.
    QObject::connect(&termination, &TerminationSignals::terminationRequested, &window, [&window] {
        window.requestTermination();
        // Also ends the splash and any box or window left open.
        QCoreApplication::exit(0);
    });

    if (!window.Load())
        return 0;
    if (demo)
        demo->startTraffic();
    return app.exec();
}

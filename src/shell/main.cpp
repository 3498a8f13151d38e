#include "controls/qtdialogs.h"
#include "frmmain.h"
#include "intake/soundplayer.h"
#include "station/clock.h"
#include "station/terminationsignals.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Corvalo"));
    QCoreApplication::setApplicationName(QStringLiteral("Corvalo"));

    SystemClock clock;
    SystemSoundPlayer sounds;
    QtDialogs dialogs;
    frmMain window(
        {clock, sounds, dialogs, QCoreApplication::applicationDirPath(), app.arguments().mid(1)});
    dialogs.setParent(&window);

    QObject::connect(&window, &frmMain::exitRequested, &app, [] { QCoreApplication::exit(0); });
    // A logout or a service stop: during start-up the station never starts; after it the
    // window closes as the user would, with its closing steps.
    TerminationSignals termination;
    QObject::connect(&termination, &TerminationSignals::terminationRequested, &window, [&window] {
        window.requestTermination();
        // Also ends the splash and any box or window left open.
        QCoreApplication::exit(0);
    });

    if (!window.Load())
        return 0;
    return app.exec();
}

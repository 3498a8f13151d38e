#include "frmmain.h"
#include "intake/soundplayer.h"
#include "qtdialogs.h"
#include "shell/clock.h"
#include "terminationsignals.h"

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
    // A logout or a service stop closes the window as the user would, with its closing steps.
    TerminationSignals termination;
    QObject::connect(&termination, &TerminationSignals::terminationRequested, &window, [&window] {
        window.close();
        // Also ends any box or window the user left open.
        QCoreApplication::exit(0);
    });

    if (!window.Load())
        return 0;
    return app.exec();
}

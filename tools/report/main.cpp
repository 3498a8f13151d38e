#include "reportcommand.h"

#include <QGuiApplication>

int main(int argc, char *argv[])
{
    // Fonts for the PDF come through a platform; the offscreen one needs no display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QGuiApplication::setApplicationName(QStringLiteral("corvalo-report"));
    return ReportCommand::run(QGuiApplication::arguments());
}

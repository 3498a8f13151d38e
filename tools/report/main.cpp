#include "base/version.h"
#include "base/zonefile.h"
#include "reportcommand.h"

#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <optional>

int main(int argc, char *argv[])
{
    ZoneFile::readOnce();
    // Fonts for the PDF come through a platform; the offscreen one needs no display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // A nightly job has no session, so no runtime folder: a private one, removed at the end,
    // keeps the platform from warning about it on every run.
    std::optional<QTemporaryDir> runtime;
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) {
        runtime.emplace();
        if (runtime->isValid())
            qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime->path()));
    }
    QGuiApplication app(argc, argv);
    QGuiApplication::setApplicationName(QStringLiteral("corvalo-report"));
    QGuiApplication::setApplicationVersion(Version::text());
    return ReportCommand::run(QGuiApplication::arguments());
}

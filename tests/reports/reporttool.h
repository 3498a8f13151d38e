#pragma once

// corvalo-report run as a nightly job would run it: no display, no runtime folder of a session.
#include <QProcess>
#include <QStringList>

struct ToolOutcome
{
    int exitCode = -1;
    QString out;
    QString err;
};

inline ToolOutcome runTool(const QStringList &arguments, const QString &zone = {})
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("QT_QPA_PLATFORM")); // the tool needs no display of its own
    environment.remove(QStringLiteral("XDG_RUNTIME_DIR"));
    if (!zone.isEmpty())
        environment.insert(QStringLiteral("TZ"), zone);
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(CORVALO_REPORT_PROGRAM), arguments);
    if (!process.waitForFinished(60000))
        qFatal("corvalo-report did not finish");
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromUtf8(process.readAllStandardOutput()),
            QString::fromUtf8(process.readAllStandardError())};
}

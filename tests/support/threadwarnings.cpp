#include "threadwarnings.h"

#include <QCoreApplication>
#include <QMutex>
#include <QStringList>
#include <QTest>
#include <QThread>

#include <algorithm>
#include <array>

namespace ThreadWarnings {

namespace {

QtMessageHandler testLog = nullptr;
// Heard on other threads: Qt Test records failures on the main thread only.
QMutex heardLock;
QStringList heard;

void fail(const QString &warning)
{
    QTest::qFail(qPrintable(QStringLiteral("Qt thread warning: ") + warning), "Unknown file", 0);
}

QStringList takeHeard()
{
    const QMutexLocker locker(&heardLock);
    return std::exchange(heard, {});
}

void failHeard()
{
    for (const QString &warning : takeHeard())
        fail(warning);
}

bool onMainThread()
{
    const QCoreApplication *app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

void watch(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type == QtWarningMsg && isThreadWarning(message)) {
        if (onMainThread()) {
            fail(message);
        } else {
            {
                const QMutexLocker locker(&heardLock);
                heard.append(message);
            }
            if (QCoreApplication *app = QCoreApplication::instance())
                QMetaObject::invokeMethod(app, &failHeard, Qt::QueuedConnection);
        }
    }
    testLog(type, context, message);
}

} // namespace

bool isThreadWarning(const QString &message)
{
    static const std::array<QLatin1StringView, 6> warnings = {
        QLatin1StringView("Cannot create children for a parent that is in a different thread"),
        QLatin1StringView("Timers cannot be started from another thread"),
        QLatin1StringView("Timers can only be used with threads started with QThread"),
        QLatin1StringView("QObject::killTimer"),
        QLatin1StringView("Possibly trying to stop from a different thread"),
        QLatin1StringView("Socket notifiers cannot be enabled or disabled from another thread")};
    return std::any_of(warnings.begin(), warnings.end(),
                       [&message](QLatin1StringView warning) { return message.contains(warning); });
}

int exec(QObject *testObject, int argc, char **argv)
{
    // Qt Test takes the messages over as it starts logging and gives them back as it stops;
    // the watch sits in front of it in between.
    QTest::qInit(testObject, argc, argv);
    testLog = qInstallMessageHandler(watch);
    int failed = QTest::qRun();
    // Heard on another thread after the main thread last took its events: no test function
    // took them, but the run fails all the same.
    for (const QString &warning : takeHeard()) {
        qCritical("Qt thread warning after the last test: %s", qPrintable(warning));
        ++failed;
    }
    QTest::qCleanup();
    return failed;
}

} // namespace ThreadWarnings

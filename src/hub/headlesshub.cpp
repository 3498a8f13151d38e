/*
 * Runs the hub as a windowless process: the feed follows the central database, the view turns the
 * feed into calls and health, and the web server serves that view. exec() checks the settings and
 * starts the server before the feed, then tells systemd it is ready on the event loop's first
 * pass. The hub follows the feed's changes to log stations that fall silent or are heard again,
 * and it updates systemd's status line only when the text changes. A termination signal leads to
 * stop(), which notifies systemd, stops the server and leaves the event loop with the Stopped exit
 * code.
 */
#include "headlesshub.h"

#include "base/exitcode.h"
#include "base/systemlog.h"
#include "station/terminationsignals.h"
#include "station/unusablesettingsreport.h"

#include <QCoreApplication>

namespace {

QString clockTime(const QDateTime &time)
{
    // Log lines give local wall-clock time as hours, minutes and seconds.
    return time.toLocalTime().toString(QStringLiteral("HH:mm:ss"));
}

// What Qt and its database driver say goes to the log as the hub's own lines do, each with its
// priority.
void toSystemLog(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    // Debug and info messages both go to the log as Info.
    const SystemLog::Priority priority = type == QtWarningMsg ? SystemLog::Priority::Warning
                                         : type == QtCriticalMsg || type == QtFatalMsg
                                             ? SystemLog::Priority::Error
                                             : SystemLog::Priority::Info;
    SystemLog::write(priority, message);
}

} // namespace

HeadlessHub::HeadlessHub(const HubSettings &settings, const RuntimeSettings &runtime,
                         TerminationSignals &termination, QObject *parent)
    : QObject(parent), m_settings(settings),
      m_feed(settings.connection, std::chrono::seconds(qMax(runtime.AutoRemoveCall, 1))),
      m_view(m_feed, m_clock, runtime, settings.silentAfter), m_server(m_view)
{
    connect(&termination, &TerminationSignals::terminationRequested, this, &HeadlessHub::stop);
    connect(&m_feed, &SiteFeed::lost, this, [this](const QString &reason) {
        SystemLog::write(SystemLog::Priority::Warning,
                         tr("The central database is out of reach since %1: %2")
                             .arg(clockTime(*m_feed.lostSince()), reason));
    });
    connect(&m_feed, &SiteFeed::back, this, [] {
        SystemLog::write(SystemLog::Priority::Info,
                         tr("The central database is back since %1.")
                             .arg(clockTime(QDateTime::currentDateTime())));
    });
    connect(&m_feed, &SiteFeed::changed, this, &HeadlessHub::followChanges);
}

int HeadlessHub::exec()
{
    // The handler is installed before anything is logged, so Qt's own warnings from this point on
    // go to the system log.
    qInstallMessageHandler(toSystemLog);
    // Said as a station says them, once at the start.
    if (!m_settings.unusable.isEmpty())
        SystemLog::write(SystemLog::Priority::Warning,
                         UnusableSettingsReport::text(m_settings.unusable));
    // Unusable values are logged first, so a refused start still reports them.
    if (const auto refusal = m_settings.refusal()) {
        SystemLog::write(SystemLog::Priority::Error, *refusal);
        return int(ExitCode::StartFailed);
    }
    if (const auto error = m_server.start(m_settings.web)) {
        SystemLog::write(SystemLog::Priority::Error, *error);
        return int(ExitCode::StartFailed);
    }
    SystemLog::write(SystemLog::Priority::Info,
                     tr("Corvalo hub %1 shows every ward of the central database on port %2.")
                         .arg(QCoreApplication::applicationVersion())
                         .arg(m_server.port()));
    // The feed starts only after the server is listening.
    m_feed.start();
    // Queued so it runs once the event loop is turning. Until then m_ready stays false, which
    // keeps followChanges from sending a status line before the ready notification.
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_ready = true;
            m_status = status();
            m_systemd.ready(m_status);
        },
        Qt::QueuedConnection);
    return QCoreApplication::exec();
}

QString HeadlessHub::status() const
{
    const HubHealth health = m_view.health();
    // While the central database is down, the line names no counts.
    if (!health.centralUp)
        return tr("Central database out of reach");
    const auto silent = std::count_if(health.stations.cbegin(), health.stations.cend(),
                                      [](const HubStationHealth &s) { return s.silent; });
    qsizetype open = 0;
    // A call counts as open while it has no end.
    for (const auto &[key, call] : m_feed.calls())
        open += call.end ? 0 : 1;
    return tr("Central database up, %1 stations, %2 silent, %3 open calls")
        .arg(health.stations.size())
        .arg(silent)
        .arg(open);
}

// Says in the log when a station falls silent and when it is heard again, and keeps systemd's
// line true.
void HeadlessHub::followChanges()
{
    for (const HubStationHealth &station : m_view.health().stations) {
        // m_silent makes each fall into silence be logged once. The time is worked back from now:
        // 90 seconds unheard at 10:05:00 gives 10:03:30.
        if (station.silent && !m_silent.contains(station.name)) {
            m_silent.insert(station.name);
            SystemLog::write(SystemLog::Priority::Warning,
                             tr("Station %1 silent since %2.")
                                 .arg(station.name, clockTime(QDateTime::currentDateTime().addSecs(
                                                        -station.unheardSeconds))));
        } else if (!station.silent && m_silent.remove(station.name)) {
            SystemLog::write(SystemLog::Priority::Info,
                             tr("Station %1 heard again.").arg(station.name));
        }
    }
    if (!m_ready)
        return;
    const QString now = status();
    // systemd is sent the line only when its text changes.
    if (now != m_status) {
        m_status = now;
        m_systemd.status(now);
    }
}

void HeadlessHub::stop()
{
    m_systemd.stopping();
    m_server.stop();
    SystemLog::write(SystemLog::Priority::Info, tr("Corvalo hub closed."));
    // This makes the QCoreApplication::exec() call in exec() return the Stopped code.
    QCoreApplication::exit(int(ExitCode::Stopped));
}

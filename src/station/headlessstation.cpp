/*
 * Runs the station without a window. exec starts it and logs each start problem; if the station
 * did not come up it returns StartFailed, otherwise it logs what is recorded where and enters the
 * event loop. Station notices go to the system log, and receiver or count changes refresh the
 * systemd status once it has sent ready. A termination request stops the station once and ends the
 * loop with the Stopped code.
 */
#include "headlessstation.h"

#include "base/exitcode.h"
#include "base/systemlog.h"
#include "callstation.h"
#include "stationstate.h"
#include "terminationsignals.h"

#include <QCoreApplication>

HeadlessStation::HeadlessStation(CallStation &station, TerminationSignals &termination,
                                 QObject *parent)
    : QObject(parent), m_station(station)
{
    connect(&station.notices(), &StationNotices::posted, this, &HeadlessStation::log);
    connect(&termination, &TerminationSignals::terminationRequested, this, &HeadlessStation::stop);
    const auto showStatus = [this] {
        // Changes signalled before ready are dropped; ready itself carries the status current at
        // that point.
        if (m_ready)
            m_systemd.status(status());
    };
    connect(&station.state(), &StationState::receiverChanged, this, showStatus);
    connect(&station.state(), &StationState::countsChanged, this, showStatus);
}

int HeadlessStation::exec()
{
    const QList<CallStation::Problem> problems = m_station.start().problems;
    for (const CallStation::Problem &problem : problems) {
        // A problem titled "Port" with the text "busy" is written as "Port: busy"; with no title,
        // the text stands alone.
        const QString text = problem.title.isEmpty()
                                 ? problem.text
                                 : problem.title + QStringLiteral(": ") + problem.text;
        // A problem that ends the start is logged as an error, any other as a warning.
        SystemLog::write(problem.ends ? SystemLog::Priority::Error : SystemLog::Priority::Warning,
                         text);
    }
    if (!m_station.isRunning())
        return int(ExitCode::StartFailed);
    SystemLog::write(SystemLog::Priority::Info,
                     tr("Corvalo %1 records calls from %2 into %3.")
                         .arg(QCoreApplication::applicationVersion(),
                              m_station.store().receiverLine(m_station.settings().Port).device,
                              m_station.databasePath()));
    // Once what the engine told during the start has been taken in, the status is true.
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Set before ready is sent, so every later receiver or count change updates the
            // status.
            m_ready = true;
            m_systemd.ready(status());
        },
        Qt::QueuedConnection);
    return QCoreApplication::exec();
}

QString HeadlessStation::status() const
{
    const StationState &calls = m_station.state();
    const auto &counts = calls.counts();
    return QStringLiteral("Receiver %1 %2, %3 calls today")
        .arg(calls.health().device, receiverStateName(calls.health().receiver))
        .arg(counts ? counts->standard + counts->assist : 0);
}

void HeadlessStation::log(const StationNotice &notice)
{
    // Notices without text are left out of the log.
    if (!notice.text.isEmpty())
        SystemLog::write(notice.level, notice.text);
}

void HeadlessStation::stop()
{
    // A signal handled while the close waits for the database adds nothing to it.
    if (m_stopping)
        return;
    m_stopping = true;
    m_systemd.stopping();
    m_station.stop(QStringLiteral("Close Corvalo"));
    SystemLog::write(SystemLog::Priority::Info, tr("Corvalo closed."));
    // Ends the event loop entered in exec, which then returns this code.
    QCoreApplication::exit(int(ExitCode::Stopped));
}

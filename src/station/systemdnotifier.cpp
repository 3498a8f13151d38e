#include "systemdnotifier.h"

#ifdef CORVALO_HAVE_SYSTEMD
#include <systemd/sd-daemon.h>
#endif

#include <algorithm>
#include <chrono>
#include <climits>

SystemdNotifier::SystemdNotifier(QObject *parent) : QObject(parent)
{
    connect(&m_watchdog, &QTimer::timeout, this, [this] { notify("WATCHDOG=1"); });
#ifdef CORVALO_HAVE_SYSTEMD
    // Pinged from the event loop, so a station stuck anywhere stops the pings and is restarted.
    uint64_t usec = 0;
    if (sd_watchdog_enabled(0, &usec) > 0 && usec > 0) {
        using namespace std::chrono;
        // A timer counts in int milliseconds.
        const milliseconds half = duration_cast<milliseconds>(microseconds(usec / 2));
        m_watchdog.start(std::clamp(half, milliseconds(1), milliseconds(INT_MAX)));
    }
#endif
}

void SystemdNotifier::ready(const QString &status)
{
    notify("READY=1\nSTATUS=" + status.toUtf8());
}

void SystemdNotifier::status(const QString &status)
{
    notify("STATUS=" + status.toUtf8());
}

void SystemdNotifier::stopping()
{
    m_watchdog.stop();
    notify("STOPPING=1");
}

void SystemdNotifier::notify([[maybe_unused]] const QByteArray &state)
{
#ifdef CORVALO_HAVE_SYSTEMD
    sd_notify(0, state.constData());
#endif
}

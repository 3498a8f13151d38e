/*
 * Uses a self-pipe: a socket pair whose one end the handler writes a byte into, while a
 * QSocketNotifier on the other end wakes the event loop, which then emits terminationRequested.
 * The constructor saves each signal's previous action and the destructor puts it back. Off Unix
 * nothing is watched.
 */
#include "terminationsignals.h"

#include <QSocketNotifier>

#ifdef Q_OS_UNIX
#include <array>
#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// A global because a signal handler cannot reach an object; -1 until socketpair succeeds.
int signalPipe[2] = {-1, -1};

const std::array<int, 7> EndingSignals = {SIGTERM, SIGINT,  SIGHUP, SIGQUIT,
                                          SIGUSR1, SIGUSR2, SIGALRM};
// As they were before, put back at the end; SIGPIPE's last.
std::array<struct sigaction, EndingSignals.size() + 1> previous = {};

// Only async-signal-safe work here: one byte into the pipe.
void onSignal(int)
{
    const char byte = 1;
    [[maybe_unused]] const auto written = ::write(signalPipe[0], &byte, 1);
}

} // namespace

TerminationSignals::TerminationSignals(QObject *parent) : QObject(parent)
{
    // On failure no handler is installed and m_notifier stays null, so the destructor restores
    // nothing.
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, signalPipe) != 0)
        return;
    m_notifier = new QSocketNotifier(signalPipe[1], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &TerminationSignals::readSignal);

    struct sigaction action = {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    // SA_RESTART lets system calls interrupted by the signal resume instead of failing with EINTR.
    action.sa_flags = SA_RESTART;
    for (std::size_t i = 0; i < EndingSignals.size(); ++i) {
        // Read before replacing, so the destructor can restore it and the nohup test below can see
        // it.
        sigaction(EndingSignals[i], nullptr, &previous[i]);
        // Started under nohup: meant to outlive its terminal.
        if (EndingSignals[i] == SIGHUP && previous[i].sa_handler == SIG_IGN)
            continue;
        sigaction(EndingSignals[i], &action, nullptr);
    }
    struct sigaction ignore = {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    // The extra last slot of `previous` holds SIGPIPE's old action.
    sigaction(SIGPIPE, &ignore, &previous.back());
}

TerminationSignals::~TerminationSignals()
{
    if (!m_notifier)
        return;
    for (std::size_t i = 0; i < EndingSignals.size(); ++i)
        sigaction(EndingSignals[i], &previous[i], nullptr);
    sigaction(SIGPIPE, &previous.back(), nullptr);
    ::close(signalPipe[0]);
    ::close(signalPipe[1]);
    signalPipe[0] = signalPipe[1] = -1;
}

void TerminationSignals::readSignal()
{
    char byte = 0;
    // One byte per activation; if several signals came, bytes remain, the notifier fires again and
    // each one emits.
    [[maybe_unused]] const auto read = ::read(signalPipe[1], &byte, 1);
    Q_EMIT terminationRequested();
}

#else

TerminationSignals::TerminationSignals(QObject *parent) : QObject(parent) {}

TerminationSignals::~TerminationSignals() = default;

void TerminationSignals::readSignal() {}

#endif

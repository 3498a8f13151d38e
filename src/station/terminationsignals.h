#pragma once

#include <QObject>

class QSocketNotifier;

// Turns the signals that would end the process at once into a Qt signal, so the station closes
// in order instead of dying mid-step with its held calls: SIGTERM and SIGINT (a service stop,
// a logout, Ctrl+C), SIGHUP (the terminal or ssh session it was started from went away),
// SIGQUIT, SIGUSR1, SIGUSR2 and SIGALRM. A SIGHUP the station was started to ignore (nohup)
// stays ignored. SIGPIPE, a write to a reader that went away, is ignored: the write fails
// instead.
class TerminationSignals : public QObject
{
    Q_OBJECT

public:
    explicit TerminationSignals(QObject *parent = nullptr);
    ~TerminationSignals() override;

Q_SIGNALS:
    void terminationRequested();

private:
    void readSignal();

    QSocketNotifier *m_notifier = nullptr;
};

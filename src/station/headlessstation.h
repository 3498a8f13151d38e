#pragma once

#include "systemdnotifier.h"

#include <QObject>

class CallStation;
class TerminationSignals;
struct StationNotice;

// A station without a window, for a server or a PC without a desktop: it starts the station,
// writes what the band of a window would show to the system log, tells systemd how it is
// doing, and closes in order when told to end.
class HeadlessStation : public QObject
{
    Q_OBJECT

public:
    HeadlessStation(CallStation &station, TerminationSignals &termination,
                    QObject *parent = nullptr);

    // Starts the station and runs it until a termination request; the program's exit code.
    int exec();

    // The line systemd shows for the service: "Receiver /dev/ttyUSB0 open, 42 calls today".
    QString status() const;

private:
    void log(const StationNotice &notice);
    void stop();

    CallStation &m_station;
    SystemdNotifier m_systemd;
    bool m_ready = false; // the status is told from READY on, when it is true
    bool m_stopping = false;
};

#pragma once

#include <QObject>
#include <QString>
#include <QTimer>

// Tells systemd how a station run as a service is doing (sd_notify): ready once it records
// calls, a line of status, alive at half the watchdog's interval while the event loop turns,
// and stopping. Without systemd watching (no NOTIFY_SOCKET) it says nothing.
class SystemdNotifier : public QObject
{
    Q_OBJECT

public:
    explicit SystemdNotifier(QObject *parent = nullptr);

    void ready(const QString &status);
    void status(const QString &status);
    void stopping();

private:
    void notify(const QByteArray &state);

    QTimer m_watchdog;
};

#pragma once

#include <QSerialPort>
#include <QString>

// A serial port's failure: the error's number and what the user reads of it.
struct PortError
{
    int number = 0;
    QString description;

    // As a box tells it: "Error n" over "n - description".
    QString title() const { return QStringLiteral("Error %1").arg(number); }
    QString text() const { return QStringLiteral("%1 - %2").arg(number).arg(description); }
};

// The errors after which a port is of no more use: it must be closed, or it reports the
// error again and again.
bool isPortLost(QSerialPort::SerialPortError error);

// What happened to a port that was open, in our own words: the system's error text at that
// moment is often left over from an earlier call.
QString describeLostPort(QSerialPort::SerialPortError error);

// What the user reads when a serial port fails: the system's text, and for a refused port what
// to do about it.
QString describePortError(QSerialPort::SerialPortError error, const QString &systemText);

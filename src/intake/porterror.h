#pragma once

#include <QSerialPort>
#include <QString>

// What the user reads when a serial port fails: the system's text, and for a refused port what
// to do about it.
QString describePortError(QSerialPort::SerialPortError error, const QString &systemText);

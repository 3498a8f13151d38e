/*
 * Sorts serial port errors and words what the user reads of them; ReceiverPort uses isPortLost to
 * decide when to give up an open port.
 */
#include "porterror.h"

bool isPortLost(QSerialPort::SerialPortError error)
{
    // A read, write or resource error means the device is gone; any other error leaves the port in
    // use.
    return error == QSerialPort::ReadError || error == QSerialPort::WriteError ||
           error == QSerialPort::ResourceError;
}

QString describeLostPort(QSerialPort::SerialPortError error)
{
    switch (error) {
    case QSerialPort::WriteError:
        return QStringLiteral("the port stopped taking data: the adapter was unplugged or the "
                              "device stopped working");
    case QSerialPort::ResourceError:
        return QStringLiteral("the device went away: the adapter was unplugged");
    // ReadError and every other error get the wording for a port that stopped delivering.
    default:
        return QStringLiteral("the port stopped delivering data: the adapter was unplugged or "
                              "the device stopped working");
    }
}

QString describePortError(QSerialPort::SerialPortError error, const QString &systemText)
{
    // Only a refused port gets advice; any other error shows the system's text alone.
    if (error != QSerialPort::PermissionError)
        return systemText;
    return systemText +
           QStringLiteral(
               "\n\nSerial ports are open to members of the \"dialout\" group only. Add the user "
               "(sudo adduser USER dialout) and log in again. If the user is a member already, "
               "another program is using the port.");
}

#pragma once

#include <QSerialPort>
#include <QString>

#include <optional>

// Where a COM port number leads on this machine, and how the receiver's line is framed.
struct SerialLine
{
    static constexpr qint32 BaudRate = 4800;
    static constexpr QSerialPort::DataBits DataBits = QSerialPort::Data8;

    QString device;
    QSerialPort::Parity parity = QSerialPort::EvenParity;
    QSerialPort::StopBits stopBits = QSerialPort::OneStop;

    // "4800,e,8,1": speed, parity letter, data bits, stop bits.
    QString describe() const;

    // Without a configured device: /dev/ttyS(n-1) on Linux, COMn on Windows.
    static QString defaultDevice(int comPort);
    static std::optional<QSerialPort::Parity> parityFromText(const QString &text);
    static std::optional<QSerialPort::StopBits> stopBitsFromText(const QString &text);
};

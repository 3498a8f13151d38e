#pragma once

#include <QList>
#include <QString>

// A serial device present on this machine, by the name to store for it.
struct SerialDevice
{
    QString path;        // the stable /dev/serial/by-id name where there is one
    QString description; // the adapter, and where the name leads

    friend bool operator==(const SerialDevice &, const SerialDevice &) = default;
};

inline constexpr auto SerialByIdFolder = "/dev/serial/by-id";

// The devices under their stable names in `byIdFolder` first (a name survives replugging and
// the order of plugging, /dev/ttyUSB0 does not), then the ports without such a name.
QList<SerialDevice> presentSerialDevices(const QString &byIdFolder);

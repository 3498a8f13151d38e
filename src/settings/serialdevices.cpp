/*
 * Lists serial devices. First comes each entry of the by-id folder, in name order, resolved to its
 * real device. Then come the ports the system reports that no entry led to. A port's label is its
 * description, or its manufacturer when the description is empty.
 */
#include "serialdevices.h"

#include <QDir>
#include <QSerialPortInfo>
#include <QSet>

namespace {

QString adapter(const QSerialPortInfo &port)
{
    if (!port.description().isEmpty())
        return port.description();
    return port.manufacturer();
}

} // namespace

QList<SerialDevice> presentSerialDevices(const QString &byIdFolder)
{
    const QList<QSerialPortInfo> ports = QSerialPortInfo::availablePorts();
    QList<SerialDevice> devices;
    QSet<QString> named;
    const QFileInfoList links =
        QDir(byIdFolder)
            .entryInfoList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo &link : links) {
        // QSerialPortInfo knows a port by its real path only.
        const QString target = link.canonicalFilePath();
        // A broken link resolves to an empty path and is skipped, as are subfolders.
        if (target.isEmpty() || link.isDir())
            continue;
        QString description = target;
        for (const QSerialPortInfo &port : ports) {
            // When no reported port matches, or the matching port has no label, the description is
            // just the resolved path.
            if (port.systemLocation() == target && !adapter(port).isEmpty())
                description = QStringLiteral("%1 (%2)").arg(adapter(port), target);
        }
        devices.append({link.absoluteFilePath(), description});
        named.insert(target);
    }
    for (const QSerialPortInfo &port : ports) {
        if (!named.contains(port.systemLocation()))
            devices.append({port.systemLocation(), adapter(port)});
    }
    return devices;
}

#pragma once

#include "intake/serialline.h"
#include "runtimesettings.h"
#include "windowgeometry.h"

#include <QSettings>

// The per-user settings store of organisation and application "Corvalo". Values are kept
// as text; a missing key or one that does not read as a valid number yields its default.
class SettingsStore
{
public:
    SettingsStore();

    // The eight operating keys in their fixed order; DebugMode is left as it is.
    void read(RuntimeSettings &settings) const;

    WindowGeometry readWindowGeometry() const;
    void writeWindowGeometry(const WindowGeometry &geometry);

    // COM port n leads to the device named by "Serial/COMn", else to the platform's default.
    SerialLine receiverLine(int comPort) const;
    QString serialDevice(int comPort) const;

private:
    qint32 readInt32(const QString &key, qint32 fallback) const;
    qint32 readSeconds(const QString &key, qint32 fallback) const;
    qint16 readInt16(const QString &key, qint16 fallback) const;
    bool readBool(const QString &key, bool fallback) const;
    double readReal(const QString &key, double fallback) const;

    mutable QSettings m_settings;
};

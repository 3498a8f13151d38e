/*
 * Reads and writes per-user settings held as text in QSettings, turning each value into a checked
 * number, flag or string. The reading helpers all go through storedNumber, and wholeNumber adds
 * rounding and a range check, so a bad value falls back to the caller's default instead of
 * throwing or wrapping. Writes go out as text and are synced at once, so another SettingsStore
 * made later in the same run sees them.
 */
#include "settingsstore.h"

#include <cmath>
#include <limits>
#include <optional>

namespace {

// Keys only the store itself reads and writes.
namespace Key {
const QString Width = QStringLiteral("Window/Width");
const QString Height = QStringLiteral("Window/Height");
const QString State = QStringLiteral("Window/State");
const QString QueueColumn1 = QStringLiteral("Window/QueueColumn1");
const QString QueueColumn2 = QStringLiteral("Window/QueueColumn2");
const QString QueueColumn3 = QStringLiteral("Window/QueueColumn3");

const QString SerialDevicePrefix = QStringLiteral("Serial/COM");
const QString ReceiverStopBits = QStringLiteral("Serial/ReceiverStopBits");
} // namespace Key

// A stored number as the text "12", " 12 " or "12.0"; rounds a fraction to the nearest.
std::optional<double> storedNumber(const QVariant &value)
{
    // A missing key gives an invalid QVariant, so the caller's default applies.
    if (!value.isValid())
        return std::nullopt;
    bool ok = false;
    const double result = value.toString().trimmed().toDouble(&ok);
    // Text such as "inf" or "nan" converts but is not finite, so it is refused like text that does
    // not convert.
    if (!ok || !std::isfinite(result))
        return std::nullopt;
    return result;
}

template <typename Int> std::optional<Int> wholeNumber(const QVariant &value)
{
    const auto real = storedNumber(value);
    if (!real)
        return std::nullopt;
    // Under the default rounding mode a halfway value goes to the even neighbour: "2.5" becomes 2,
    // "3.5" becomes 4.
    const double rounded = std::nearbyint(*real);
    // Checked before the cast so an out-of-range value falls back and never wraps: "40000" as
    // qint16 exceeds 32767 and yields nothing.
    if (rounded < std::numeric_limits<Int>::min() || rounded > std::numeric_limits<Int>::max())
        return std::nullopt;
    return static_cast<Int>(rounded);
}

} // namespace

SettingsStore::SettingsStore()
    : m_settings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Corvalo"),
                 QStringLiteral("Corvalo"))
{}

void SettingsStore::read(RuntimeSettings &settings) const
{
    // Each field falls back to its own value in a default-built RuntimeSettings.
    const RuntimeSettings defaults;
    settings.AutoRemoveCall = readSeconds(SettingsKey::AutoRemoveCall, defaults.AutoRemoveCall);
    settings.StatusRefreshTime =
        readSeconds(SettingsKey::StatusRefreshTime, defaults.StatusRefreshTime);
    settings.CalculateCallLength =
        readSeconds(SettingsKey::CalculateCallLength, defaults.CalculateCallLength);
    settings.Port = readInt16(SettingsKey::Port, defaults.Port);
    settings.AlertSound = readBool(SettingsKey::AlertSound, defaults.AlertSound);
    settings.NormalSound = readBool(SettingsKey::NormalSound, defaults.NormalSound);
    settings.CommPortRodar = readInt16(SettingsKey::CommPortRodar, defaults.CommPortRodar);
    settings.WriteDisplaySleepMS =
        readInt16(SettingsKey::WriteDisplaySleepMS, defaults.WriteDisplaySleepMS);
}

WindowGeometry SettingsStore::readWindowGeometry() const
{
    const WindowGeometry defaults;
    WindowGeometry geometry;
    geometry.Width = readReal(Key::Width, defaults.Width);
    geometry.Height = readReal(Key::Height, defaults.Height);
    geometry.State = readInt16(Key::State, defaults.State);
    geometry.QueueColumn1 = readReal(Key::QueueColumn1, defaults.QueueColumn1);
    geometry.QueueColumn2 = readReal(Key::QueueColumn2, defaults.QueueColumn2);
    geometry.QueueColumn3 = readReal(Key::QueueColumn3, defaults.QueueColumn3);
    return geometry.limited();
}

void SettingsStore::writeWindowGeometry(const WindowGeometry &geometry)
{
    // Stored as text, which storedNumber reads back through the same conversion.
    m_settings.setValue(Key::Width, QString::number(geometry.Width));
    m_settings.setValue(Key::Height, QString::number(geometry.Height));
    m_settings.setValue(Key::State, QString::number(geometry.State));
    m_settings.setValue(Key::QueueColumn1, QString::number(geometry.QueueColumn1));
    m_settings.setValue(Key::QueueColumn2, QString::number(geometry.QueueColumn2));
    m_settings.setValue(Key::QueueColumn3, QString::number(geometry.QueueColumn3));
    m_settings.sync();
}

SerialLine SettingsStore::receiverLine(int comPort) const
{
    SerialLine line;
    line.device = serialDevice(comPort);
    // Parity and stop bits replace the line's own defaults only when their stored text parses.
    if (const auto parity =
            SerialLine::parityFromText(m_settings.value(SettingsKey::ReceiverParity).toString()))
        line.parity = *parity;
    if (const auto stop =
            SerialLine::stopBitsFromText(m_settings.value(Key::ReceiverStopBits).toString()))
        line.stopBits = *stop;
    return line;
}

QString SettingsStore::serialDevice(int comPort) const
{
    // Port 3 reads "Serial/COM3"; a value of only spaces trims to empty and counts as unset.
    const QString configured =
        m_settings.value(Key::SerialDevicePrefix + QString::number(comPort)).toString().trimmed();
    return configured.isEmpty() ? SerialLine::defaultDevice(comPort) : configured;
}

void SettingsStore::setSerialDevice(int comPort, const QString &device)
{
    setText(Key::SerialDevicePrefix + QString::number(comPort), device);
}

qint32 SettingsStore::readInt32(const QString &key, qint32 fallback) const
{
    return wholeNumber<qint32>(m_settings.value(key)).value_or(fallback);
}

qint32 SettingsStore::readSeconds(const QString &key, qint32 fallback) const
{
    const qint32 value = readInt32(key, fallback);
    // A negative count of seconds, such as "-5", is refused and the fallback used.
    return value < 0 ? fallback : value;
}

qint16 SettingsStore::readInt16(const QString &key, qint16 fallback) const
{
    return wholeNumber<qint16>(m_settings.value(key)).value_or(fallback);
}

bool SettingsStore::readBool(const QString &key, bool fallback) const
{
    const QVariant value = m_settings.value(key);
    // Matched without regard to case or surrounding spaces, so " TRUE " reads as true.
    const QString text = value.toString().trimmed().toLower();
    if (text == QLatin1String("true"))
        return true;
    if (text == QLatin1String("false"))
        return false;
    // As stored by the settings window: "1" or "0"; any other non-zero number counts as set.
    const auto real = storedNumber(value);
    // "2" reads as set, "0" as cleared; text such as "yes" or a missing key gives the fallback.
    return real ? *real != 0 : fallback;
}

double SettingsStore::readReal(const QString &key, double fallback) const
{
    return storedNumber(m_settings.value(key)).value_or(fallback);
}

QString SettingsStore::text(const QString &key, const QString &fallback) const
{
    // The fallback applies only when the key is absent; a stored empty string comes back empty.
    return m_settings.value(key, fallback).toString();
}

void SettingsStore::setText(const QString &key, const QString &value)
{
    m_settings.setValue(key, value);
    // Flushed after every single write so the value reaches storage even if the process ends
    // abruptly.
    m_settings.sync();
}

/*
 * Reads and writes the program's settings in a per-user native QSettings store, turning stored
 * text into typed values. Each reader returns its fallback when a key is absent. When a stored
 * value cannot be used, the reader also records an UnusableSetting naming the key, the stored text
 * and the value used instead. read clears that list first, so it covers the latest pass, and
 * receiverLine and readWindowGeometry add to it without clearing. Writes go in as text and are
 * synced at once.
 */
#include "settingsstore.h"

#include <algorithm>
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

// The receiver line's words, as the settings file writes them.
const char *const ParityNames[] = {"none", "even", "odd", "mark", "space"};
// A fallback is named by converting each listed word back and comparing, so the order of the words
// does not matter.
const char *const StopBitsNames[] = {"1", "2"};

// A stored number as the text "12", " 12 " or "12.0"; rounds a fraction to the nearest.
std::optional<double> storedNumber(const QVariant &value)
{
    if (!value.isValid())
        return std::nullopt;
    bool ok = false;
    // The whole trimmed text must parse, so "12abc" fails. The finiteness check rejects the
    // infinity or NaN values a parse can yield.
    const double result = value.toString().trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(result))
        return std::nullopt;
    return result;
}

template <typename Int> std::optional<Int> wholeNumber(const QVariant &value)
{
    const auto real = storedNumber(value);
    if (!real)
        return std::nullopt;
    // Rounding follows the default mode, halves to even: 2.5 gives 2, 3.5 gives 4. For qint16,
    // 40000 falls outside the range and gives nothing.
    const double rounded = std::nearbyint(*real);
    if (rounded < std::numeric_limits<Int>::min() || rounded > std::numeric_limits<Int>::max())
        return std::nullopt;
    return static_cast<Int>(rounded);
}

QString shownValue(bool value)
{
    // The same "1" and "0" the settings window stores, so a note shows the fallback as it would be
    // written.
    return value ? QStringLiteral("1") : QStringLiteral("0");
}

} // namespace

QString UnusableSetting::text() const
{
    // With key "Port", stored "abc" and 1 used, this reads "The stored setting Port = 'abc' cannot
    // be used; 1 is used instead."
    return QStringLiteral("The stored setting %1 = '%2' cannot be used; %3 is used instead.")
        .arg(key, stored, used);
}

SettingsStore::SettingsStore()
    : m_settings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Corvalo"),
                 QStringLiteral("Corvalo"))
{}

void SettingsStore::read(RuntimeSettings &settings) const
{
    m_unusable.clear();
    // Defaults come from a default-constructed RuntimeSettings, so each field falls back to its
    // own initial value.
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
    settings.NormalReminderAfter =
        readSeconds(SettingsKey::NormalReminderAfter, defaults.NormalReminderAfter);
    settings.NormalEscalateAfter =
        readSeconds(SettingsKey::NormalEscalateAfter, defaults.NormalEscalateAfter);
    settings.AssistReminderAfter =
        readSeconds(SettingsKey::AssistReminderAfter, defaults.AssistReminderAfter);
    settings.AssistEscalateAfter =
        readSeconds(SettingsKey::AssistEscalateAfter, defaults.AssistEscalateAfter);
    // The lowest allowed value is 0, so a negative size is replaced by the default and noted.
    settings.LowDiskWarningMB = numberIn(SettingsKey::LowDiskWarningMB, defaults.LowDiskWarningMB,
                                         0, std::numeric_limits<qint32>::max());
    // The line is taken where the receiver's port opens; read here too, so that what of it
    // cannot be used is said with the rest.
    receiverLine(settings.Port);
}

WindowGeometry SettingsStore::readWindowGeometry() const
{
    const WindowGeometry defaults;
    WindowGeometry geometry;
    geometry.Width = readTwips(Key::Width, defaults.Width);
    geometry.Height = readTwips(Key::Height, defaults.Height);
    geometry.State = readInt16(Key::State, defaults.State);
    geometry.QueueColumn1 = readTwips(Key::QueueColumn1, defaults.QueueColumn1);
    geometry.QueueColumn2 = readTwips(Key::QueueColumn2, defaults.QueueColumn2);
    geometry.QueueColumn3 = readTwips(Key::QueueColumn3, defaults.QueueColumn3);
    // readInt16 rejects a fractional State value; the twips lengths keep their fractions.
    return geometry.limited();
}

void SettingsStore::writeWindowGeometry(const WindowGeometry &geometry)
{
    // Stored as text, in the form the readers parse back.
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
    line.parity = readWord(SettingsKey::ReceiverParity, &SerialLine::parityFromText, line.parity,
                           ParityNames);
    line.stopBits = readWord(Key::ReceiverStopBits, &SerialLine::stopBitsFromText, line.stopBits,
                             StopBitsNames);
    return line;
}

QString SettingsStore::serialDevice(int comPort) const
{
    // Port 3 looks up "Serial/COM3"; an empty or blank entry gives the default device for port 3.
    const QString configured =
        stored(Key::SerialDevicePrefix + QString::number(comPort)).toString().trimmed();
    return configured.isEmpty() ? SerialLine::defaultDevice(comPort) : configured;
}

void SettingsStore::setSerialDevice(int comPort, const QString &device)
{
    setText(Key::SerialDevicePrefix + QString::number(comPort), device);
}

QString SettingsStore::storedKey(const QString &key) const
{
    // An exact key is used first. Otherwise the first case-insensitive match in allKeys order is
    // used, and with no match the key is returned unchanged.
    if (m_settings.contains(key))
        return key;
    const QStringList keys = m_settings.allKeys();
    const auto match = std::find_if(keys.begin(), keys.end(), [&key](const QString &candidate) {
        return candidate.compare(key, Qt::CaseInsensitive) == 0;
    });
    return match != keys.end() ? *match : key;
}

void SettingsStore::noteUnusable(const QString &key, const QString &used) const
{
    const QVariant value = stored(key);
    // An absent key has nothing to report; its fallback is used without a note.
    if (!value.isValid())
        return;
    // The operating keys go by their own names, as the settings window shows them; keys of
    // other sections keep their section, so "Web/Enabled" is not taken for another "Enabled".
    const QString shown = key.startsWith(QLatin1String("Settings/")) ? key.section(u'/', -1) : key;
    const UnusableSetting unusable{shown, value.toString(), used};
    // A value already noted in this pass is not added twice.
    if (!m_unusable.contains(unusable))
        m_unusable.append(unusable);
}

qint32 SettingsStore::readInt32(const QString &key, qint32 fallback) const
{
    // Unlike the other readers, this one adds no note for a value it cannot use.
    return wholeNumber<qint32>(stored(key)).value_or(fallback);
}

qint32 SettingsStore::readSeconds(const QString &key, qint32 fallback) const
{
    const QVariant value = stored(key);
    if (!value.isValid())
        return fallback;
    const auto real = storedNumber(value);
    // A negative or unparsable value is replaced by the fallback and noted; an absent key is
    // silent.
    if (!real || *real < 0) {
        noteUnusable(key, QString::number(fallback));
        return fallback;
    }
    // Whole seconds a timer can count in milliseconds; longer periods are cut to that.
    const double rounded = std::nearbyint(*real);
    // "90.6" gives 91; anything above LongestSeconds is cut to it and noted.
    if (rounded > RuntimeSettings::LongestSeconds) {
        noteUnusable(key, QString::number(RuntimeSettings::LongestSeconds));
        return RuntimeSettings::LongestSeconds;
    }
    return qint32(rounded);
}

qint16 SettingsStore::readInt16(const QString &key, qint16 fallback) const
{
    const QVariant value = stored(key);
    const auto number = wholeNumber<qint16>(value);
    // An absent key is silent, while "x" or "70000" is noted and replaced by the fallback.
    if (value.isValid() && !number)
        noteUnusable(key, QString::number(fallback));
    return number.value_or(fallback);
}

bool SettingsStore::readBool(const QString &key, bool fallback) const
{
    const QVariant value = stored(key);
    if (!value.isValid())
        return fallback;
    // As QSettings writes them, and as people write them in a file edited by hand.
    const QString text = value.toString().trimmed().toLower();
    for (const char *yes : {"true", "yes", "on"}) {
        // The text is lowercased first, so "Yes" and "TRUE" both match.
        if (text == QLatin1String(yes))
            return true;
    }
    for (const char *no : {"false", "no", "off"}) {
        if (text == QLatin1String(no))
            return false;
    }
    // As stored by the settings window: "1" or "0"; any other non-zero number counts as set.
    if (const auto real = storedNumber(value))
        return *real != 0;
    noteUnusable(key, shownValue(fallback));
    return fallback;
}

double SettingsStore::readTwips(const QString &key, double fallback) const
{
    // Beyond what 32 bits hold a length fits no screen, nor even turns into pixels.
    constexpr double Largest = std::numeric_limits<qint32>::max();
    const auto number = storedNumber(stored(key));
    // Negative lengths pass, within the same bound as positive ones.
    if (number && std::abs(*number) <= Largest)
        return *number;
    noteUnusable(key, QString::number(fallback));
    return fallback;
}

qint32 SettingsStore::numberIn(const QString &key, qint32 fallback, qint32 lowest,
                               qint32 highest) const
{
    const auto number = wholeNumber<qint32>(stored(key));
    // An absent key also lands on the fallback here, but noteUnusable stays silent for it.
    if (number && *number >= lowest && *number <= highest)
        return *number;
    noteUnusable(key, QString::number(fallback));
    return fallback;
}

template <typename Value, std::size_t Count>
Value SettingsStore::readWord(const QString &key, std::optional<Value> (*fromText)(const QString &),
                              Value fallback, const char *const (&names)[Count]) const
{
    // An absent key reaches fromText as empty text; if that text is rejected, the note below stays
    // silent because nothing is stored.
    if (const auto value = fromText(stored(key).toString()))
        return *value;
    const auto named = std::find_if(std::begin(names), std::end(names), [&](const char *name) {
        return fromText(QLatin1String(name)) == fallback;
    });
    // If no listed word converts to the fallback, the note shows an empty value used.
    noteUnusable(key, named != std::end(names) ? QLatin1String(*named) : QString());
    return fallback;
}

QString SettingsStore::text(const QString &key, const QString &fallback) const
{
    // Through the stored spelling, a hand-edited "settings/port" still reads as "Settings/Port".
    return m_settings.value(storedKey(key), fallback).toString();
}

void SettingsStore::setText(const QString &key, const QString &value)
{
    // One spelling of the key stays: the one the program writes.
    const QStringList keys = m_settings.allKeys();
    for (const QString &spelling : keys) {
        // Writing "Serial/COM3" removes a stored "serial/com3" first, so the two spellings cannot
        // disagree.
        if (spelling != key && spelling.compare(key, Qt::CaseInsensitive) == 0)
            m_settings.remove(spelling);
    }
    m_settings.setValue(key, value);
    // Synced at once, so the file holds the value even if the program ends before the store is
    // destroyed.
    m_settings.sync();
}

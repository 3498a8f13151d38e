#pragma once

#include "base/runtimesettings.h"
#include "intake/serialline.h"
#include "windowgeometry.h"

#include <QSettings>

#include <optional>

// Keys of the settings store. They are matched regardless of case, as on the platforms the
// settings came from; the store itself is case-sensitive on Linux.
namespace SettingsKey {
inline const QString AutoRemoveCall = QStringLiteral("Settings/AutoRemoveCall");
inline const QString StatusRefreshTime = QStringLiteral("Settings/StatusRefreshTime");
inline const QString CalculateCallLength = QStringLiteral("Settings/CalculateCallLength");
inline const QString Port = QStringLiteral("Settings/Port");
inline const QString AlertSound = QStringLiteral("Settings/AlertSound");
inline const QString NormalSound = QStringLiteral("Settings/NormalSound");
inline const QString CommPortRodar = QStringLiteral("Settings/CommPortRodar");
inline const QString WriteDisplaySleepMS = QStringLiteral("Settings/WriteDisplaySleepMS");
inline const QString ExternalDisplayOption = QStringLiteral("Settings/ExternalDisplayOption");
inline const QString NormalReminderAfter = QStringLiteral("Settings/NormalReminderAfter");
inline const QString NormalEscalateAfter = QStringLiteral("Settings/NormalEscalateAfter");
inline const QString AssistReminderAfter = QStringLiteral("Settings/AssistReminderAfter");
inline const QString AssistEscalateAfter = QStringLiteral("Settings/AssistEscalateAfter");
inline const QString LowDiskWarningMB = QStringLiteral("Settings/LowDiskWarningMB");
inline const QString BackupLocation = QStringLiteral("Settings/BackupLocation");
inline const QString DataFolder = QStringLiteral("Settings/DataFolder");
inline const QString ReceiverParity = QStringLiteral("Serial/ReceiverParity");
} // namespace SettingsKey

// A stored value the station cannot use, and what it uses instead.
struct UnusableSetting
{
    QString key; // as the settings window names it: "AutoRemoveCall"
    QString stored;
    QString used;

    QString text() const;
    bool operator==(const UnusableSetting &) const = default;
};

// The per-user settings store of organisation and application "Corvalo". Values are kept
// as text; a missing key yields its default. A stored value that cannot be used (not a
// number, out of range, longer than a timer holds, a word the key does not know), in any
// section, yields its default or the nearest usable value, and is listed by unusableValues
// until the next read.
class SettingsStore
{
public:
    SettingsStore();

    // The operating keys in their fixed order, then the receiver's line; DebugMode is left as
    // it is.
    void read(RuntimeSettings &settings) const;
    QList<UnusableSetting> unusableValues() const { return m_unusable; }
    // Starts the list again, for the reads that follow.
    void forgetUnusableValues() const { m_unusable.clear(); }

    WindowGeometry readWindowGeometry() const;
    void writeWindowGeometry(const WindowGeometry &geometry);

    // COM port n leads to the device named by "Serial/COMn", else to the platform's default.
    SerialLine receiverLine(int comPort) const;
    QString serialDevice(int comPort) const;
    void setSerialDevice(int comPort, const QString &device);

    // A value as the user typed it, for windows that show and store text unchanged.
    QString text(const QString &key, const QString &fallback = QString()) const;
    void setText(const QString &key, const QString &value);
    // A stored number read as a whole number, or the fallback.
    qint32 number(const QString &key, qint32 fallback) const { return readInt32(key, fallback); }
    // A stored whole number from `lowest` to `highest`; anything else is unusable and yields
    // the fallback.
    qint32 numberIn(const QString &key, qint32 fallback, qint32 lowest, qint32 highest) const;
    // Whole seconds a timer can count; a value that is not is unusable and yields the fallback
    // or the longest usable value.
    qint32 seconds(const QString &key, qint32 fallback) const { return readSeconds(key, fallback); }
    // A yes/no value: "true"/"false" as QSettings writes them, "yes"/"no" or "on"/"off" in
    // any case, or a number as the settings window writes it ("1"/"0"); anything else is
    // unusable and yields the fallback.
    bool flag(const QString &key, bool fallback) const { return readBool(key, fallback); }

private:
    qint32 readInt32(const QString &key, qint32 fallback) const;
    qint32 readSeconds(const QString &key, qint32 fallback) const;
    qint16 readInt16(const QString &key, qint16 fallback) const;
    bool readBool(const QString &key, bool fallback) const;
    // Lengths in twips, fractions and all, within what 32 bits hold.
    double readTwips(const QString &key, double fallback) const;
    // A value stored as one of the words `names` (for the receiver's line), read by `fromText`.
    template <typename Value, std::size_t Count>
    Value readWord(const QString &key, std::optional<Value> (*fromText)(const QString &),
                   Value fallback, const char *const (&names)[Count]) const;

    // The key as it is stored, in whatever case, or the key itself when it is not stored.
    QString storedKey(const QString &key) const;
    QVariant stored(const QString &key) const { return m_settings.value(storedKey(key)); }
    void noteUnusable(const QString &key, const QString &used) const;

    mutable QSettings m_settings;
    mutable QList<UnusableSetting> m_unusable;
};

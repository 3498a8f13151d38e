#pragma once

#include "shifts.h"
#include "station/settingsstore.h"

#include <QList>

#include <optional>

// Keys of the settings store that the Response Times report reads.
namespace ResponseKey {
inline const QString Target = QStringLiteral("Reports/ResponseTarget");
inline const QString GoalPercent = QStringLiteral("Reports/ResponseGoalPercent");
inline const QString Shifts = QStringLiteral("Reports/Shifts");
} // namespace ResponseKey

// What the Response Times report measures against: the target a call should be answered
// within, the share of calls that should be, and the site's shifts.
struct ResponseSettings
{
    static constexpr qint32 DefaultTargetSeconds = 120;
    static constexpr qint32 LongestTargetSeconds = 24 * 3600;
    static constexpr qint32 DefaultGoalPercent = 90;

    qint32 targetSeconds = DefaultTargetSeconds;
    qint32 goalPercent = DefaultGoalPercent; // 0: no goal
    Shifts shifts = *Shifts::fromText(QLatin1String(Shifts::DefaultText));

    // The stored values; one that cannot be used yields its default and is added to
    // `unusable`, as the station does with its own settings. An empty value is no value.
    static ResponseSettings read(const SettingsStore &store, QList<UnusableSetting> *unusable);

    // A target typed as whole seconds, 1 to LongestTargetSeconds.
    static std::optional<qint32> targetFromText(const QString &text);
};

/*
 * Looks up one of the operating settings by its name and returns its current value as an int, for
 * comparing a setting with a value named in text.
 */
#pragma once

#include "base/runtimesettings.h"

#include <QHash>
#include <QString>

// A field of the operating settings by its name, booleans as 0 or 1; -999 for no such field.
inline int runtimeField(const RuntimeSettings &settings, const QString &name)
{
    // The table is built afresh on each call from the settings as they are now, and a field is
    // found only if it is listed here under its exact name.
    const QHash<QString, int> fields = {
        {"AutoRemoveCall", settings.AutoRemoveCall},
        {"StatusRefreshTime", settings.StatusRefreshTime},
        {"CalculateCallLength", settings.CalculateCallLength},
        {"Port", settings.Port},
        {"CommPortRodar", settings.CommPortRodar},
        {"AlertSound", settings.AlertSound},
        {"NormalSound", settings.NormalSound},
        {"WriteDisplaySleepMS", settings.WriteDisplaySleepMS},
        {"NormalReminderAfter", settings.NormalReminderAfter},
        {"NormalEscalateAfter", settings.NormalEscalateAfter},
        {"AssistReminderAfter", settings.AssistReminderAfter},
        {"AssistEscalateAfter", settings.AssistEscalateAfter},
    };
    // The lookup is case-sensitive: "port" is not "Port" and gives -999.
    return fields.value(name, -999);
}

/*
 * Reads the Response Times report's three settings from the store. Each goes through `readValue`
 * with its own parser: an empty value falls back quietly, and a refused value falls back and is
 * listed once in `unusable`. `targetFromText` is the same parser that `read` uses for the target,
 * so a typed target and a stored one are held to one range.
 */
#include "responsesettings.h"

#include <cmath>

namespace {

// A number as the store reads numbers: "90", " 90 " or "90.0", a fraction rounded.
std::optional<qint32> wholeNumber(const QString &text, qint32 lowest, qint32 highest)
{
    bool ok = false;
    // Surrounding spaces are dropped and the text is read as a double, so "90", " 90 " and "90.0"
    // all give 90; a NaN or an infinity is refused.
    const double value = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    // In the default rounding mode, halves go to the even whole number: 90.5 gives 90 and 91.5
    // gives 92.
    const double rounded = std::nearbyint(value);
    // The range is checked after rounding, so with a lowest of 1, "0.4" rounds to 0 and is
    // refused, while "0.6" gives 1.
    if (rounded < lowest || rounded > highest)
        return std::nullopt;
    return qint32(rounded);
}

// A stored value read by `parse`; an empty one is no value, one that `parse` refuses yields
// the default and is listed.
template <typename Value, typename Parse>
Value readValue(const SettingsStore &store, const QString &key, const Value &fallback,
                const QString &fallbackText, Parse parse, QList<UnusableSetting> *unusable)
{
    const QString stored = store.text(key);
    // Spaces alone count as no value: the default is used and nothing is listed.
    if (stored.trimmed().isEmpty())
        return fallback;
    if (std::optional<Value> value = parse(stored))
        return *value;
    const UnusableSetting said{key, stored, fallbackText};
    // The same key, text and default are listed only once, however many times they are read into
    // one list.
    if (unusable && !unusable->contains(said))
        unusable->append(said);
    return fallback;
}

} // namespace

std::optional<qint32> ResponseSettings::targetFromText(const QString &text)
{
    return wholeNumber(text, 1, LongestTargetSeconds);
}

ResponseSettings ResponseSettings::read(const SettingsStore &store,
                                        QList<UnusableSetting> *unusable)
{
    const ResponseSettings defaults;
    ResponseSettings settings;
    settings.targetSeconds =
        readValue(store, ResponseKey::Target, defaults.targetSeconds,
                  QString::number(defaults.targetSeconds), targetFromText, unusable);
    settings.goalPercent = readValue(
        store, ResponseKey::GoalPercent, defaults.goalPercent,
        QString::number(defaults.goalPercent),
        [](const QString &text) { return wholeNumber(text, 0, 100); }, unusable);
    settings.shifts = readValue(
        store, ResponseKey::Shifts, defaults.shifts, defaults.shifts.text(),
        [](const QString &text) { return Shifts::fromText(text); }, unusable);
    return settings;
}

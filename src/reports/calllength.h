#pragma once

#include <QString>

#include <optional>

// How every report measures a call: end less start. A call whose offsets from UTC were
// recorded at its start and end is measured between the instants they give. For calls
// recorded before that, the wall-clock texts alone cannot tell which reading of the hour the
// clocks go back each was; a negative length of at most that hour is taken as the start's
// first reading and the end's second, the one reading that makes it non-negative.
namespace CallLength {

inline constexpr qint64 RepeatedHour = 3600;

// From the difference of the wall-clock texts and the start's offset less the end's.
qint64 seconds(qint64 wallSeconds, std::optional<qint64> offsetChange);

// The same in SQL, of the SQL expressions of those two (NULL where an offset is missing).
QString sql(const QString &wallSeconds, const QString &offsetChange);

} // namespace CallLength

/*
 * Turns a wall-clock difference into a call's length, both in C++ and as an SQL expression that
 * follows the same rule.
 */
#include "calllength.h"

namespace CallLength {

qint64 seconds(qint64 wallSeconds, std::optional<qint64> offsetChange)
{
    if (offsetChange)
        return wallSeconds + *offsetChange;
    // Without offsets, -1200 becomes 2400, while -4000 stays as it is.
    return wallSeconds < 0 && wallSeconds >= -RepeatedHour ? wallSeconds + RepeatedHour
                                                           : wallSeconds;
}

QString sql(const QString &wallSeconds, const QString &offsetChange)
{
    return QStringLiteral("(%1 + coalesce(%2, CASE WHEN %1 BETWEEN -%3 AND -1 THEN %3 ELSE 0 END))")
        .arg(wallSeconds, offsetChange, QString::number(RepeatedHour));
}

} // namespace CallLength

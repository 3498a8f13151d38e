/*
 * Turns the Response Times figures into the texts printed on its pages. Lengths are written as
 * minutes and seconds, and shares to one decimal with a percent sign. Changes carry an explicit
 * plus through the private sign, which adds it only for positive values, so zero and negatives get
 * no extra sign.
 */
#include "responsetimestext.h"

#include "reportperiod.h"

#include <cmath>

namespace ResponseTimesText {

namespace {

QString percent(qint64 count, qint64 of)
{
    // A share of a zero total prints as "0.0%" instead of dividing by zero.
    return QString::number(of ? 100.0 * double(count) / double(of) : 0, 'f', 1) + QLatin1Char('%');
}

QString sign(double change)
{
    return change > 0 ? QStringLiteral("+") : QString();
}

} // namespace

QString duration(qint64 seconds)
{
    const QString sign = seconds < 0 ? QStringLiteral("-") : QString();
    seconds = std::abs(seconds);
    // Minutes are not folded into hours: 7500 seconds give "125:00". The minus is taken off before
    // dividing, so -70 gives "-1:10".
    return sign +
           QStringLiteral("%1:%2").arg(seconds / 60).arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

QString signedDuration(qint64 seconds)
{
    return sign(double(seconds)) + duration(seconds);
}

QString signedCount(qint64 change)
{
    return sign(double(change)) + QString::number(change);
}

QString signedPoints(double change)
{
    // Rounding comes before the sign, so 0.04 gives "0.0 points" with no plus; the test against
    // zero turns -0.0 into 0.0, so -0.04 does not print "-0.0".
    const double rounded = std::round(change * 10) / 10;
    return sign(rounded) + QString::number(rounded == 0 ? 0.0 : rounded, 'f', 1) +
           QStringLiteral(" points");
}

QString countAndShare(qint64 count, qint64 of)
{
    return QStringLiteral("%1 (%2)").arg(count).arg(percent(count, of));
}

QString shareAndCount(qint64 count, qint64 of)
{
    return QStringLiteral("%1 (%2)").arg(percent(count, of)).arg(count);
}

QString longestCall(const ResponseGroup &group)
{
    // A group without answered calls has no longest call to name, so it gets the dash.
    if (group.answered == 0)
        return None;
    return group.longestCallPoint + QStringLiteral(", ") + dateTime(group.longestStart);
}

QString dateTime(const QDateTime &value)
{
    return ReportPeriod::dateText(value.date()) + QLatin1Char(' ') +
           ReportPeriod::timeText(value.time());
}

} // namespace ResponseTimesText

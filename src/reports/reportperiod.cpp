#include "reportperiod.h"

#include "store/storedtime.h"

#include <QLocale>

namespace {

// The reading of the wall clock, free of any time zone: arithmetic on it never meets a clock
// change, and a time the clocks repeat or skip keeps the reading it was given.
QDateTime wallClock(const QDateTime &value)
{
    return QDateTime(value.date(), value.time(), Qt::UTC);
}

} // namespace

QString ReportPeriod::fromText() const
{
    return StoredTime::toText(wallClock(from));
}

QString ReportPeriod::toText() const
{
    return StoredTime::toText(wallClock(to));
}

QString ReportPeriod::toWholeSecondLimit() const
{
    const QTime end = to.time();
    const QDateTime wholeSecond(to.date(), QTime(end.hour(), end.minute(), end.second()), Qt::UTC);
    return StoredTime::toText(wholeSecond.addSecs(1));
}

QString ReportPeriod::startLimit() const
{
    return StoredTime::toText(wallClock(to).addDays(1));
}

QString ReportPeriod::reportingDates() const
{
    return QStringLiteral("Reporting Dates: ") + dateText(from.date()) + QLatin1Char(' ') +
           timeText(from.time()) + QStringLiteral(" to\r\n") + dateText(to.date()) +
           QLatin1Char(' ') + timeText(to.time()) + QStringLiteral(" (Inclusive)");
}

QString ReportPeriod::dateText(const QDate &date)
{
    return QLocale::c().toString(date, QStringLiteral("dd/MMM/yyyy"));
}

QString ReportPeriod::timeText(const QTime &time)
{
    return time.toString(QStringLiteral("HH:mm:ss"));
}

QDateTime ReportPeriod::addWallClockHours(const QDateTime &value, int hours)
{
    const QDateTime moved = wallClock(value).addSecs(qint64(hours) * 3600);
    return QDateTime(moved.date(), moved.time());
}

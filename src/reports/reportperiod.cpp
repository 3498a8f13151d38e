#include "reportperiod.h"

#include "store/storedtime.h"

#include <QLocale>

#include <algorithm>

namespace {

// The reading of the wall clock, free of any time zone: arithmetic on it never meets a clock
// change, and a time the clocks repeat or skip keeps the reading it was given.
QDateTime wallClock(const QDateTime &value)
{
    return QDateTime(value.date(), value.time(), Qt::UTC);
}

// The wall clock's reading to the whole second.
QDateTime wholeSecond(const QDateTime &value)
{
    const QTime time = value.time();
    return QDateTime(value.date(), QTime(time.hour(), time.minute(), time.second()), Qt::UTC);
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
    return StoredTime::toText(wholeSecond(to).addSecs(1));
}

QString ReportPeriod::startLimit() const
{
    return StoredTime::toText(wallClock(to).addDays(1));
}

ReportPeriod ReportPeriod::previous() const
{
    const QDateTime start = wholeSecond(from);
    const qint64 length = std::max<qint64>(0, start.secsTo(wholeSecond(to).addSecs(1)));
    return {start.addSecs(-length), start.addSecs(-1)};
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

#include "reportperiod.h"

#include "store/storedtime.h"

#include <QLocale>

QString ReportPeriod::fromText() const
{
    return StoredTime::toText(from);
}

QString ReportPeriod::toText() const
{
    return StoredTime::toText(to);
}

QString ReportPeriod::toWholeSecondLimit() const
{
    return StoredTime::toText(StoredTime::toSecond(to).addSecs(1));
}

QString ReportPeriod::startLimit() const
{
    return StoredTime::toText(to.addDays(1));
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
    const QDateTime wall(value.date(), value.time(), Qt::UTC);
    const QDateTime moved = wall.addSecs(qint64(hours) * 3600);
    return QDateTime(moved.date(), moved.time());
}

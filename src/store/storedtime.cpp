#include "storedtime.h"

namespace StoredTime {

QDateTime zero()
{
    return QDateTime(QDate(1899, 12, 30), QTime(0, 0));
}

bool isZero(const QDateTime &value)
{
    // By its fields: comparing date-times converts both through the time zone, which costs
    // more than everything else a queue scan does.
    return value.date() == QDate(1899, 12, 30) && value.time() == QTime(0, 0);
}

QString toText(const QDateTime &value)
{
    return value.toString(QLatin1String(Format));
}

QDateTime fromText(const QString &text)
{
    return QDateTime::fromString(text, QLatin1String(Format));
}

QString dayStartText(const QDate &day)
{
    return day.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 00:00:00");
}

QDateTime toSecond(const QDateTime &value)
{
    // Moved back along the time line, never rebuilt from the wall-clock fields: in the hour the
    // clocks go back, those fields are two instants an hour apart.
    const int msec = value.time().msec();
    return msec == 0 ? value : value.addMSecs(-msec);
}

} // namespace StoredTime

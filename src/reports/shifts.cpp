/*
 * Reads a site's shift text into a list of shifts and a table holding, for each minute of the day,
 * the index of the shift that contains it. fromText splits the text on semicolons, matches each
 * part as a name and two times, and marks every minute the new shift holds. It refuses the whole
 * text at the first overlap or bad part. text() writes the list back in the same form, joined by
 * "; ".
 */
#include "shifts.h"

#include <QRegularExpression>
#include <QTime>

namespace {

// Minute 1140 gives "19:00".
QString clockText(int minute)
{
    return QTime(minute / 60, minute % 60).toString(QStringLiteral("HH:mm"));
}

std::optional<int> minuteOf(const QString &text)
{
    const QTime time = QTime::fromString(text, QStringLiteral("H:mm"));
    if (!time.isValid())
        return std::nullopt;
    // A text that is no valid time of day returns nothing; otherwise 07:30 gives 450.
    return time.hour() * 60 + time.minute();
}

} // namespace

bool Shift::contains(int minuteOfDay) const
{
    // A shift whose end equals its start takes every minute.
    if (startMinute == endMinute)
        return true;
    // The end minute is excluded, so "Day 07:00-19:00" and "Night 19:00-07:00" meet at 19:00
    // without overlapping.
    if (startMinute < endMinute)
        return minuteOfDay >= startMinute && minuteOfDay < endMinute;
    // Runs past midnight: for 19:00-07:00, minutes 1140 onwards and those before 420 belong to it.
    return minuteOfDay >= startMinute || minuteOfDay < endMinute;
}

QString Shift::text() const
{
    return name + QLatin1Char(' ') + clockText(startMinute) + QLatin1Char('-') +
           clockText(endMinute);
}

Shifts::Shifts()
{
    // Every minute starts in no shift, so minutes no shift covers keep None.
    m_byMinute.fill(None);
}

std::optional<Shifts> Shifts::fromText(const QString &text, QString *reason)
{
    // The name runs up to the last non-space before the first time, so it may hold spaces; hours
    // take one or two digits and minutes two.
    static const QRegularExpression form(
        QStringLiteral("^(.*\\S)\\s+(\\d{1,2}:\\d{2})\\s*-\\s*(\\d{1,2}:\\d{2})$"));
    // The reason is written only when the caller passed somewhere to put it.
    const auto refuse = [reason](const QString &why) {
        if (reason)
            *reason = why;
        return std::nullopt;
    };
    Shifts result;
    for (const QString &part : text.split(QLatin1Char(';'))) {
        const QString item = part.trimmed();
        // Empty parts are skipped, so a trailing or doubled ";" is accepted.
        if (item.isEmpty())
            continue;
        const QRegularExpressionMatch match = form.match(item);
        if (!match.hasMatch())
            return refuse(QStringLiteral("\"%1\" is not a name and two times, "
                                         "as in \"Day 07:00-19:00\"")
                              .arg(item));
        const auto start = minuteOf(match.captured(2));
        const auto end = minuteOf(match.captured(3));
        if (!start || !end)
            return refuse(
                QStringLiteral("\"%1\" holds a time that is not a time of day").arg(item));
        const Shift shift{match.captured(1).trimmed(), *start, *end};
        // The index is the position the shift takes once appended below.
        const auto index = qint16(result.m_shifts.size());
        for (int minute = 0; minute < MinutesOfDay; ++minute) {
            if (!shift.contains(minute))
                continue;
            const qint16 taken = result.m_byMinute[size_t(minute)];
            // The first clashing minute is named with the clock time: "Day and Late overlap at
            // 18:00".
            if (taken != None)
                return refuse(QStringLiteral("%1 and %2 overlap at %3")
                                  .arg(result.m_shifts[taken].name, shift.name, clockText(minute)));
            result.m_byMinute[size_t(minute)] = index;
        }
        result.m_shifts.append(shift);
    }
    // A text holding only spaces and semicolons is refused too.
    if (result.m_shifts.isEmpty())
        return refuse(QStringLiteral("no shift is named"));
    return result;
}

QString Shifts::text() const
{
    QStringList parts;
    for (const Shift &shift : m_shifts)
        parts.append(shift.text());
    return parts.join(QStringLiteral("; "));
}

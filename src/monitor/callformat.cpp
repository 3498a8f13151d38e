/*
 * Turns a call's length in seconds into signed minutes and seconds, and its start into a fixed
 * English date and twelve-hour time.
 */
#include "callformat.h"

#include <QLocale>

namespace CallFormat {

namespace {

QString twoDigits(qint64 value)
{
    const QString digits = QString::number(qAbs(value)).rightJustified(2, QLatin1Char('0'));
    // The sign goes before the padded digits, so -5 gives "-05", not "0-5".
    return value < 0 ? QLatin1Char('-') + digits : digits;
}

} // namespace

QString FormatCallLength(qint64 seconds)
{
    // Division truncates toward zero, so -65 seconds gives -1 minute and -5 seconds, not -2 and
    // 55.
    const qint64 minutes = seconds / 60;
    return twoDigits(minutes) + QLatin1Char(':') + twoDigits(seconds - minutes * 60);
}

QString callStart(const QDateTime &start)
{
    // The C locale keeps "AM"/"PM" and the digits the same whatever the desktop's language.
    return QLocale::c().toString(start, QStringLiteral("dd/MM/yyyy  h:mm:ss AP"));
}

} // namespace CallFormat

#include "callpointnumber.h"

namespace CallPointNumber {

std::optional<QString> normalised(QStringView text)
{
    const QStringView digits = text.trimmed();
    if (digits.isEmpty())
        return std::nullopt;
    qint64 value = 0;
    for (const QChar c : digits) {
        if (c < u'0' || c > u'9')
            return std::nullopt;
        // Leading zeros are allowed in any number; the value can only grow past the limit.
        value = value * 10 + (c.unicode() - u'0');
        if (value > Highest)
            return std::nullopt;
    }
    return fromValue(value);
}

std::optional<QString> fromValue(qint64 value)
{
    if (value < 0 || value > Highest)
        return std::nullopt;
    return QString::number(value).rightJustified(4, QLatin1Char('0'));
}

QString rule()
{
    return QStringLiteral("a call point number is a whole number from 0 to %1").arg(Highest);
}

} // namespace CallPointNumber

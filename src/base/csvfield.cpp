/*
 * Quotes a CSV field only when a comma, double quote, CR or LF would split it, doubling each quote
 * inside.
 */
#include "csvfield.h"

QString csvField(const QString &text)
{
    if (!text.contains(u',') && !text.contains(u'"') && !text.contains(u'\r') &&
        !text.contains(u'\n'))
        return text;
    QString doubled = text;
    doubled.replace(QStringLiteral("\""), QStringLiteral("\"\""));
    return u'"' + doubled + u'"';
}

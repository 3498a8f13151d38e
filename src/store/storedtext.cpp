/*
 * One pattern, built once, turns each break to a space; "\r\n" comes first so that pair becomes
 * one space, not two.
 */
#include "storedtext.h"

#include <QRegularExpression>

namespace StoredText {

QString oneLine(const QString &text)
{
    static const QRegularExpression breaking(
        QStringLiteral("\\r\\n|[\\p{Cc}\\x{2028}\\x{2029}\\x{202A}-\\x{202E}\\x{2066}-\\x{2069}]"));
    return QString(text).replace(breaking, QStringLiteral(" "));
}

QString keptName(const QString &name)
{
    return oneLine(name).left(NameLength);
}

} // namespace StoredText

/*
 * Finds where a receiver code begins in a text, without regard to case.
 */
#include "callmessage.h"

namespace CallMessage {

qsizetype findCode(QStringView text, qsizetype from)
{
    // Stops one short of the end, since a code needs two characters.
    for (qsizetype i = from; i + 1 < text.size(); ++i) {
        if (text[i].toLower() != u'n')
            continue;
        const QChar second = text[i + 1].toLower();
        if (second == u'n' || second == u'a' || second == u'c')
            return i;
    }
    return -1;
}

} // namespace CallMessage

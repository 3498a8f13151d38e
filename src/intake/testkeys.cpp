/*
 * Maps Ctrl+digit keys to fixed receiver messages. Keys 1 and 7 give the same message, as do 2 and
 * 8; only key 9 gives two messages, each ending in a separator.
 */
#include "testkeys.h"

#include <Qt>

std::optional<QString> testKeyMessage(int key)
{
    switch (key) {
    case Qt::Key_1:
    case Qt::Key_7:
        return QStringLiteral("NA0001");
    case Qt::Key_2:
    case Qt::Key_8:
        return QStringLiteral("NC0001");
    case Qt::Key_3:
        return QStringLiteral("NN0002");
    case Qt::Key_4:
        return QStringLiteral("NC0002");
    case Qt::Key_5:
        return QStringLiteral("NA0003");
    case Qt::Key_6:
        return QStringLiteral("NC0003");
    case Qt::Key_9:
        return QStringLiteral("NC0002\rNA0001\r");
    }
    // Any other key sends nothing.
    return std::nullopt;
}

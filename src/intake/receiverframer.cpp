#include "receiverframer.h"

#include "callmessage.h"

QString ReceiverFramer::feed(QStringView received)
{
    const QString text = m_held + received.toString();
    qsizetype complete = 0;
    for (;;) {
        const qsizetype code = CallMessage::findCode(text, complete);
        if (code < 0) {
            // A last "n" may be the first letter of a code.
            const bool maybeCode = text.size() > complete && text.back().toLower() == u'n';
            m_held = maybeCode ? QString(text.back()) : QString();
            break;
        }
        if (text.size() - code < CallMessage::Length) {
            m_held = text.mid(code);
            break;
        }
        complete = code + CallMessage::Length;
    }
    return text.left(complete);
}

QString ReceiverFramer::takeUnterminated()
{
    if (m_held.size() != CallMessage::Length - 1)
        return {};
    return std::exchange(m_held, QString());
}

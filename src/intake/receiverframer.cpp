#include "receiverframer.h"

#include "callmessage.h"

namespace {

bool isDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

// Where the number of the message at `code` stops being digits, up to its full length.
qsizetype numberEnd(const QString &text, qsizetype code)
{
    const qsizetype full = code + CallMessage::CodeLength + CallMessage::NumberLength;
    qsizetype i = code + CallMessage::CodeLength;
    while (i < full && i < text.size() && isDigit(text[i]))
        ++i;
    return i;
}

} // namespace

ReceiverFramer::Output ReceiverFramer::feed(QStringView received, TimePoint now)
{
    const qsizetype carried = m_held.size();
    const QString text = m_held + received.toString();
    m_held.clear();
    Output out;
    qsizetype from = 0;
    qsizetype reportedUpTo = 0;
    for (;;) {
        const qsizetype code = CallMessage::findCode(text, from);
        if (code < 0) {
            // A last "n" may be the first letter of a code.
            const bool maybeCode = text.size() > from && text.back().toLower() == u'n';
            if (maybeCode)
                hold(text, text.size() - 1, carried, now);
            return out;
        }
        const qsizetype end = numberEnd(text, code);
        if (end == text.size()) {
            // Complete up to here: the number or the separator is still on its way.
            hold(text, code, carried, now);
            return out;
        }
        const qsizetype withSeparator = code + CallMessage::Length;
        if (end == withSeparator - 1) {
            out.messages += text.mid(code, CallMessage::Length);
            from = withSeparator;
            continue;
        }
        // Something other than a digit inside the number: the message was cut off. A new
        // message may start inside it.
        const qsizetype next = CallMessage::findCode(text, code + 1);
        if (code >= reportedUpTo) {
            const qsizetype stop = next >= 0 ? qMin(next, end) : end;
            out.dropped.append(text.mid(code, stop - code));
            reportedUpTo = stop;
        }
        from = code + 1;
    }
}

ReceiverFramer::Output ReceiverFramer::poll(TimePoint now)
{
    Output out;
    if (m_held.size() == CallMessage::Length - 1)
        out.messages = std::exchange(m_held, QString());
    else if (!m_held.isEmpty() && ++m_pollsWhileHeld > 1 && now - m_heldSince >= m_pollInterval)
        out.dropped.append(std::exchange(m_held, QString()));
    return out;
}

// A fragment that goes on one held before keeps its age.
void ReceiverFramer::hold(const QString &text, qsizetype start, qsizetype carried, TimePoint now)
{
    m_held = text.mid(start);
    if (start >= carried) {
        m_heldSince = now;
        m_pollsWhileHeld = 0;
    }
}

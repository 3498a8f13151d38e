/*
 * Reads simulator scripts line by line into steps. parse counts lines from 1 and stops at the
 * first line that parseLine rejects. It then returns no steps, only that line's number and the
 * reason.
 */
#include "scriptreader.h"

#include "receivermessage.h"

namespace ScriptReader {

Line parseLine(QStringView line)
{
    const qsizetype comment = line.indexOf(u'#');
    // trimmed also removes a trailing carriage return, so files with CRLF line ends read the same.
    const QStringView text = (comment < 0 ? line : line.first(comment)).trimmed();
    if (text.isEmpty())
        return {};

    static const QLatin1StringView waitWord("wait");
    // The word must end at a space or at the line's end, so "waiting" goes on to be rejected as a
    // message. "wait" alone fails toInt.
    if (text.startsWith(waitWord) &&
        (text.size() == waitWord.size() || text[waitWord.size()].isSpace())) {
        bool ok = false;
        const int ms = text.sliced(waitWord.size()).trimmed().toInt(&ok);
        if (!ok || ms < 0)
            return {std::nullopt, QStringLiteral("\"wait\" needs a number of milliseconds")};
        return {ScriptStep{ScriptStep::Kind::Wait, {}, std::chrono::milliseconds(ms)}, {}};
    }

    if (const auto message = ReceiverMessage::fromText(text))
        return {ScriptStep{ScriptStep::Kind::Send, *message, {}}, {}};
    return {
        std::nullopt,
        QStringLiteral("\"%1\" is neither a message (NN, NA or NC and four digits) nor \"wait MS\"")
            .arg(text)};
}

Script parse(QStringView text)
{
    Script script;
    int number = 0;
    for (const QStringView line : text.tokenize(u'\n')) {
        ++number;
        Line parsed = parseLine(line);
        if (!parsed.error.isEmpty())
            return {{}, number, parsed.error};
        if (parsed.step)
            script.steps.append(std::move(*parsed.step));
    }
    return script;
}

} // namespace ScriptReader

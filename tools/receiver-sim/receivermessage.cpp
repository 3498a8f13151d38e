/*
 * Builds the byte messages the simulated receiver sends and turns script text into them. fromText
 * checks the text's shape, then hands the code and number to encode, so both paths give the same
 * bytes with the separator added.
 */
#include "receivermessage.h"

#include <algorithm>

namespace ReceiverMessage {

namespace {

constexpr qsizetype CodeLength = 2;
constexpr qsizetype NumberLength = 4;
constexpr char Separator = '\r';

constexpr const char *code(Kind kind)
{
    switch (kind) {
    case Kind::NormalCall:
        return "NN";
    case Kind::AssistCall:
        return "NA";
    case Kind::Cancel:
        return "NC";
    }
    return "";
}

} // namespace

QByteArray encode(Kind kind, int point)
{
    Q_ASSERT(point >= FirstPoint && point <= LastPoint);
    // rightJustified pads to four digits but does not cut, so the assertion keeps larger points
    // from making a longer message. Point 7 gives "0007".
    return code(kind) + QByteArray::number(point).rightJustified(NumberLength, '0') + Separator;
}

std::optional<QByteArray> fromText(QStringView text)
{
    if (text.size() != CodeLength + NumberLength)
        return std::nullopt;
    const QStringView number = text.sliced(CodeLength);
    if (!std::all_of(number.begin(), number.end(), [](QChar c) { return c >= u'0' && c <= u'9'; }))
        return std::nullopt;
    for (const Kind kind : {Kind::NormalCall, Kind::AssistCall, Kind::Cancel}) {
        // The comparison is case-sensitive, so "na0012" matches no kind and is rejected.
        if (text.first(CodeLength) == QLatin1StringView(code(kind)))
            return encode(kind, number.toInt());
    }
    return std::nullopt;
}

} // namespace ReceiverMessage

#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// What the receiver sends: a two-letter code, a four-digit call point number, a carriage return.
namespace ReceiverMessage {

enum class Kind { NormalCall, AssistCall, Cancel };

inline constexpr int FirstPoint = 0;
inline constexpr int LastPoint = 9999;

// "NN0012\r" for a normal call at point 12.
QByteArray encode(Kind kind, int point);

// The message for text such as "NA0012" (upper-case code, four digits, no separator).
std::optional<QByteArray> fromText(QStringView text);

} // namespace ReceiverMessage

#pragma once

#include <QStringView>

// A receiver message: a two-letter code, a four-character call point number, one separator.
namespace CallMessage {

inline constexpr qsizetype CodeLength = 2;
inline constexpr qsizetype NumberLength = 4;
inline constexpr qsizetype Length = CodeLength + NumberLength + 1;

inline constexpr auto NormalCall = "NN";
inline constexpr auto AssistCall = "NA";
inline constexpr auto Cancel = "NC";

// Where the earliest code ("nn", "na" or "nc" in any case) starts at or after `from`, or -1.
// Codes in any case mark where a message begins; only the upper-case ones act.
qsizetype findCode(QStringView text, qsizetype from = 0);

} // namespace CallMessage

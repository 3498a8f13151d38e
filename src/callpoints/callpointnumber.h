#pragma once

#include <QString>
#include <QStringView>

#include <optional>

// The one rule for a call point number, used wherever a number comes in: typed, read from a
// file, counted in a run or looked up. The receiver sends four digits, so a number is a
// whole number from 0 to 9999 written in decimal digits, blanks around it allowed, and is
// kept as four digits ("5", "05" and "00005" are all 0005). Signs, fractions, exponents and
// anything longer are not call point numbers.
namespace CallPointNumber {

inline constexpr int Highest = 9999;

// The four-digit form, or nothing when the text is not a call point number.
std::optional<QString> normalised(QStringView text);

// The four-digit form of a counted number, or nothing outside 0 to 9999.
std::optional<QString> fromValue(qint64 value);

// What a user is told about a text that is not a call point number.
QString rule();

} // namespace CallPointNumber

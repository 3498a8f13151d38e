#pragma once

#include <QChar>

#include <optional>

// The Windows-1252 code page, one byte a character, for the files and displays of sites whose
// tools expect it.
namespace Windows1252 {

// The byte of a character; nothing for a character the code page lacks, C1 controls included
// (bytes 0x80 to 0x9F mean other characters in it).
std::optional<char> fromUnicode(char32_t c);
// The character of a byte; the five undefined bytes give the C1 control of the same value, so
// that reading never fails.
QChar toUnicode(char byte);

} // namespace Windows1252

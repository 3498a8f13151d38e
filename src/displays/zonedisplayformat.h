#pragma once

#include "callpoints/clscallpointitem.h"

#include <QByteArray>
#include <QDate>
#include <QString>

#include <array>
#include <chrono>
#include <optional>

class clsCallPoints;

// The byte stream a zone display takes: fifteen "L"s, a pause, "0", a header with the date and
// the zones the display answers to, then one record per call point number.
namespace ZoneDisplay {

constexpr int NameLength = 15;
constexpr int RecordLength = NameLength + 1;
constexpr int HeaderSpaces = 7;
constexpr qint16 CallPointCount = 512;
// On top of the pause before each character: the display needs it after the "L"s.
constexpr std::chrono::milliseconds PreamblePause{100};

using Zones = std::array<bool, CallPointRecord::ZoneCount>;

// The 32-bit value with only `bit` set (bit 31 gives 0x80000000); nothing for a bit outside
// 0 to 31.
std::optional<qint32> BitValue(int bit);
// "0" and "1" digits, most significant first, as the 32-bit value whose bits they are; the
// empty text gives 0; nothing for any other character or more than 32 digits.
std::optional<qint32> BinaryStringToLong(QStringView digits);

// One byte a character in Windows-1252; a character it lacks becomes "?".
QByteArray toWindows1252(const QString &text);

// "1" for a member zone, "0" otherwise, zone 6 first.
QString zoneDigits(const Zones &zones);
// Bits 7-6 the call point type (any type but 0 to 3 gives 00), bits 5-0 the zones.
quint8 codeByte(qint16 callPointType, const Zones &zones);
// Bit k-1 for zone k; bits 7-6 clear.
quint8 zoneByte(const Zones &zones);

// Fifteen "L"s; after them the pause, then the table's start "0" and the header.
QByteArray preamble();
constexpr char TableStart = '0';
// The date "dd-mm-yy", the zone byte and seven spaces.
QByteArray header(const QDate &today, quint8 zones);
// The name cut or filled with spaces to fifteen bytes, then the code byte.
QByteArray record(const QString &name, quint8 code);
// Record n from the directory, or "Point n" with code 0 for a number it lacks.
QByteArray record(int number, clsCallPoints &directory);

} // namespace ZoneDisplay

/*
 * Encodes the bytes sent to a zone display, including fixed-width records that each hold a
 * Windows-1252 name and a code byte. The code byte packs the call point type and zone membership.
 * Zone ticks become a string of binary digits with the last zone first, that string is parsed by
 * BinaryStringToLong, and the result is cut down to one byte. record(int, directory) looks the
 * number up as four digits and falls back to a "Point n" placeholder.
 */
#include "zonedisplayformat.h"

#include "callpoints/clscallpoints.h"
#include "callpoints/windows1252.h"

namespace ZoneDisplay {

namespace {

constexpr int BitCount = 32;
constexpr int TypeShift = 6;
constexpr char Unknown = '?';
constexpr char Space = ' ';

} // namespace

std::optional<qint32> BitValue(int bit)
{
    if (bit < 0 || bit >= BitCount)
        return std::nullopt;
    // The shift is done on an unsigned value so that bit 31 does not overflow a signed int; the
    // cast then gives the negative qint32.
    return qint32(quint32(1) << bit);
}

std::optional<qint32> BinaryStringToLong(QStringView digits)
{
    if (digits.size() > BitCount)
        return std::nullopt;
    qint32 result = 0;
    for (qsizetype k = 0; k < digits.size(); ++k) {
        // Digits are read from the end, so k is the bit index: "101" sets bits 0 and 2, giving 5.
        const QChar digit = digits[digits.size() - 1 - k];
        if (digit == QLatin1Char('1'))
            result |= *BitValue(int(k));
        else if (digit != QLatin1Char('0'))
            return std::nullopt;
    }
    return result;
}

QByteArray toWindows1252(const QString &text)
{
    QByteArray bytes;
    // NFC composes "e" plus a combining accent into the single "é", which Windows-1252 holds as
    // one byte, rather than giving "e" followed by "?".
    for (const char32_t c : text.normalized(QString::NormalizationForm_C).toUcs4())
        bytes.append(Windows1252::fromUnicode(c).value_or(Unknown));
    return bytes;
}

QString zoneDigits(const Zones &zones)
{
    QString digits;
    // Walking the zones in reverse puts zone 1 last, so it becomes the least significant bit.
    for (auto zone = zones.rbegin(); zone != zones.rend(); ++zone)
        digits.append(*zone ? QLatin1Char('1') : QLatin1Char('0'));
    return digits;
}

quint8 codeByte(qint16 callPointType, const Zones &zones)
{
    static const QString TypeDigits[] = {QStringLiteral("00"), QStringLiteral("01"),
                                         QStringLiteral("10"), QStringLiteral("11")};
    // A type outside 0 to 3 adds no digits, leaving bits 7-6 clear. With six zones, type 2 with
    // zones 1 and 3 ticked gives "10000101", which is 133.
    const QString type =
        callPointType >= 0 && callPointType <= 3 ? TypeDigits[callPointType] : QString();
    // The digits made here are only ever 0 and 1, eight at most.
    return quint8(BinaryStringToLong(type + zoneDigits(zones)).value_or(0));
}

quint8 zoneByte(const Zones &zones)
{
    return quint8(BinaryStringToLong(QStringLiteral("00") + zoneDigits(zones)).value_or(0));
}

QByteArray preamble()
{
    return QByteArray(NameLength, 'L');
}

QByteArray header(const QDate &today, quint8 zones)
{
    QByteArray bytes = today.toString(QStringLiteral("dd-MM-yy")).toLatin1();
    bytes.append(char(zones));
    bytes.append(HeaderSpaces, Space);
    return bytes;
}

QByteArray record(const QString &name, quint8 code)
{
    // The name is cut after encoding, so the length is counted in bytes, and short names are
    // padded with spaces to NameLength.
    QByteArray bytes = toWindows1252(name).left(NameLength);
    bytes.append(NameLength - bytes.size(), Space);
    bytes.append(char(code));
    return bytes;
}

QByteArray record(int number, clsCallPoints &directory)
{
    // Zero-pads to four digits: 7 becomes "00007", then "0007". A number above 9999 keeps only its
    // last four digits.
    const QString digits = QStringLiteral("0000%1").arg(number).right(4);
    if (directory.IndexOfCallPointNumber(digits) < 0)
        return record(QStringLiteral("Point %1").arg(number), 0);
    // This reads the item the preceding lookup selected, so it depends on IndexOfCallPointNumber
    // having made the match the selected item.
    const clsCallPointItem &item = directory.SelectedItem();
    Zones zones{};
    for (int zone = 1; zone <= CallPointRecord::ZoneCount; ++zone)
        zones[size_t(zone - 1)] = item.Zone(zone);
    return record(item.DisplayName(), codeByte(item.CallPointType(), zones));
}

} // namespace ZoneDisplay

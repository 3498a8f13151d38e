#include "zonedisplayformat.h"

#include "callpoints/clscallpoints.h"

namespace ZoneDisplay {

namespace {

constexpr int BitCount = 32;
constexpr int TypeShift = 6;
constexpr char Unknown = '?';
constexpr char Space = ' ';

// Windows-1252 bytes 0x80 to 0x9F; 0 where the code page leaves the byte undefined.
constexpr char16_t HighControls[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

char windows1252(char32_t c)
{
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return char(c);
    for (int i = 0; i < 32; ++i) {
        if (HighControls[i] != 0 && HighControls[i] == c)
            return char(0x80 + i);
    }
    return Unknown;
}

// The table of single bits, filled once.
const std::array<quint32, BitCount> &bitTable()
{
    static const std::array<quint32, BitCount> table = [] {
        std::array<quint32, BitCount> bits{};
        bits[0] = 1;
        for (int i = 1; i < BitCount; ++i)
            bits[size_t(i)] = 2 * bits[size_t(i - 1)];
        return bits;
    }();
    return table;
}

} // namespace

std::optional<qint32> BitValue(int bit)
{
    if (bit < 0 || bit >= BitCount)
        return std::nullopt;
    return qint32(bitTable()[size_t(bit)]);
}

std::optional<qint32> BinaryStringToLong(QStringView digits)
{
    if (digits.size() > BitCount)
        return std::nullopt;
    qint32 result = 0;
    for (qsizetype k = 0; k < digits.size(); ++k) {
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
    for (const char32_t c : text.normalized(QString::NormalizationForm_C).toUcs4())
        bytes.append(windows1252(c));
    return bytes;
}

QString zoneDigits(const Zones &zones)
{
    QString digits;
    for (auto zone = zones.rbegin(); zone != zones.rend(); ++zone)
        digits.append(*zone ? QLatin1Char('1') : QLatin1Char('0'));
    return digits;
}

quint8 codeByte(qint16 callPointType, const Zones &zones)
{
    static const QString TypeDigits[] = {QStringLiteral("00"), QStringLiteral("01"),
                                         QStringLiteral("10"), QStringLiteral("11")};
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
    QByteArray bytes = toWindows1252(name).left(NameLength);
    bytes.append(NameLength - bytes.size(), Space);
    bytes.append(char(code));
    return bytes;
}

QByteArray record(int number, clsCallPoints &directory)
{
    const QString digits = QStringLiteral("0000%1").arg(number).right(4);
    if (directory.IndexOfCallPointNumber(digits) < 0)
        return record(QStringLiteral("Point %1").arg(number), 0);
    const clsCallPointItem &item = directory.SelectedItem();
    Zones zones{};
    for (int zone = 1; zone <= CallPointRecord::ZoneCount; ++zone)
        zones[size_t(zone - 1)] = item.Zone(zone);
    return record(item.DisplayName(), codeByte(item.CallPointType(), zones));
}

} // namespace ZoneDisplay

#include "callpointcsv.h"

#include "callpointnumber.h"

#include <QStringDecoder>

#include <cmath>
#include <limits>

namespace CallPointCsv {

namespace {

constexpr QByteArrayView Utf8Bom("\xEF\xBB\xBF");

// Code points of the Windows-1252 bytes 0x80..0x9F; the five undefined bytes map to the
// C1 control of the same value so that decoding never fails.
// clang-format off
constexpr std::array<char16_t, 32> Windows1252High = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};
// clang-format on

std::optional<char> toWindows1252(QChar c)
{
    const char16_t u = c.unicode();
    if (u < 0x80 || (u >= 0xA0 && u <= 0xFF))
        return char(u);
    // C1 controls are excluded: bytes 0x80..0x9F mean other characters in this code page.
    if (u >= 0x80 && u < 0xA0)
        return std::nullopt;
    for (std::size_t i = 0; i < Windows1252High.size(); ++i) {
        if (Windows1252High[i] == u)
            return char(0x80 + i);
    }
    return std::nullopt;
}

std::optional<QByteArray> encodeWindows1252(const QString &text)
{
    QByteArray bytes;
    bytes.reserve(text.size());
    for (const QChar c : text) {
        const auto byte = toWindows1252(c);
        if (!byte)
            return std::nullopt;
        bytes.append(*byte);
    }
    return bytes;
}

QString decodeWindows1252(QByteArrayView bytes)
{
    QString text;
    text.reserve(bytes.size());
    for (const char b : bytes) {
        const auto byte = uchar(b);
        text.append(byte >= 0x80 && byte < 0xA0 ? QChar(Windows1252High[byte - 0x80])
                                                : QChar(byte));
    }
    return text;
}

QStringList splitLines(const QString &text)
{
    QStringList lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] != u'\r' && text[i] != u'\n')
            continue;
        lines.append(text.sliced(start, i - start));
        if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
            ++i;
        start = i + 1;
    }
    if (start < text.size())
        lines.append(text.sliced(start));
    return lines;
}

std::optional<double> toNumber(QStringView field)
{
    bool ok = false;
    const double value = field.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

QString fieldError(qsizetype index, const QString &problem, const QString &field)
{
    return QStringLiteral("field %1 %2: '%3'").arg(index + 1).arg(problem, field);
}

bool needsQuotes(const QString &field)
{
    return field.contains(u',') || field.contains(u'"');
}

QString quoted(const QString &field)
{
    if (!needsQuotes(field))
        return field;
    QString doubled = field;
    doubled.replace(QStringLiteral("\""), QStringLiteral("\"\""));
    return u'"' + doubled + u'"';
}

struct SplitLine
{
    QStringList fields;
    QString error;
};

// A field that begins with a double quote runs to the quote that closes it ("" stands for
// one quote inside) and must end there; quotes inside other fields are ordinary characters.
SplitLine splitFields(const QString &line)
{
    SplitLine split;
    qsizetype i = 0;
    while (true) {
        QString field;
        if (i < line.size() && line[i] == u'"') {
            const qsizetype opened = i++;
            bool closed = false;
            while (i < line.size()) {
                if (line[i] != u'"') {
                    field.append(line[i++]);
                } else if (i + 1 < line.size() && line[i + 1] == u'"') {
                    field.append(u'"');
                    i += 2;
                } else {
                    ++i;
                    closed = true;
                    break;
                }
            }
            if (!closed || (i < line.size() && line[i] != u',')) {
                split.error = fieldError(split.fields.size(),
                                         closed ? QStringLiteral("has text after its closing quote")
                                                : QStringLiteral("has no closing quote"),
                                         line.mid(opened));
                return split;
            }
        } else {
            const qsizetype comma = line.indexOf(u',', i);
            field = line.mid(i, comma < 0 ? -1 : comma - i);
            i = comma < 0 ? line.size() : comma;
        }
        split.fields.append(field);
        if (i >= line.size())
            return split;
        ++i; // the comma
    }
}

bool readsAsOtherUtf8(const QByteArray &bytes, const QString &text)
{
    if (bytes.startsWith(Utf8Bom))
        return true;
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString read = utf8(bytes);
    return !utf8.hasError() && read != text;
}

} // namespace

QString formatLine(const Record &record)
{
    QStringList fields{quoted(record.number), quoted(record.name), QString::number(record.type)};
    for (const bool zone : record.zones)
        fields.append(zone ? QStringLiteral("True") : QStringLiteral("False"));
    return fields.join(u',');
}

ParsedLine parseLine(const QString &line)
{
    const SplitLine split = splitFields(line);
    if (!split.error.isEmpty())
        return {std::nullopt, split.error};
    const QStringList &fields = split.fields;
    if (fields.size() < FieldCount) {
        return {std::nullopt, QStringLiteral("only %1 %2, %3 needed")
                                  .arg(fields.size())
                                  .arg(fields.size() == 1 ? u"field" : u"fields")
                                  .arg(FieldCount)};
    }

    Record record{.number = fields[0], .name = fields[1]};
    if (!CallPointNumber::normalised(record.number))
        return {std::nullopt,
                fieldError(
                    0,
                    QStringLiteral("is not a call point number (%1)").arg(CallPointNumber::rule()),
                    fields[0])};

    // Rounded (halves to even) before the range check, so 32767.4 still fits.
    const auto type = toNumber(fields[2]);
    if (!type)
        return {std::nullopt, fieldError(2, QStringLiteral("is not a number"), fields[2])};
    const double rounded = std::nearbyint(*type);
    if (rounded < std::numeric_limits<qint16>::min() ||
        rounded > std::numeric_limits<qint16>::max())
        return {std::nullopt,
                fieldError(2, QStringLiteral("is out of range -32768..32767"), fields[2])};
    record.type = qint16(rounded);

    for (std::size_t z = 0; z < record.zones.size(); ++z) {
        const qsizetype index = 3 + qsizetype(z);
        const QStringView word = QStringView(fields[index]).trimmed();
        if (word.compare(u"True", Qt::CaseInsensitive) == 0) {
            record.zones[z] = true;
        } else if (word.compare(u"False", Qt::CaseInsensitive) == 0) {
            record.zones[z] = false;
        } else if (const auto number = toNumber(word)) {
            record.zones[z] = *number != 0;
        } else {
            return {
                std::nullopt,
                fieldError(index, QStringLiteral("is not True, False or a number"), fields[index])};
        }
    }
    return {record, {}};
}

QByteArray encodeFile(const QStringList &lines)
{
    QString text;
    for (const QString &line : lines)
        text += line + QStringLiteral("\r\n");
    // Bytes that also read as UTF-8 would come back as other characters ("É·" is C9 B7, which
    // is "ɷ" in UTF-8): such a file is written as UTF-8 instead.
    if (auto bytes = encodeWindows1252(text); bytes && !readsAsOtherUtf8(*bytes, text))
        return *bytes;
    return Utf8Bom.toByteArray() + text.toUtf8();
}

QStringList decodeFile(const QByteArray &bytes)
{
    if (bytes.startsWith(Utf8Bom))
        return splitLines(QString::fromUtf8(bytes.sliced(Utf8Bom.size())));
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8(bytes);
    return splitLines(utf8.hasError() ? decodeWindows1252(bytes) : text);
}

} // namespace CallPointCsv

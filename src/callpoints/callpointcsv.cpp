#include "callpointcsv.h"

#include "base/csvfield.h"
#include "callpointnumber.h"
#include "windows1252.h"

#include <QStringDecoder>

#include <algorithm>
#include <cmath>
#include <limits>

namespace CallPointCsv {

namespace {

constexpr QByteArrayView Utf8Bom("\xEF\xBB\xBF");

std::optional<QByteArray> encodeWindows1252(const QString &text)
{
    QByteArray bytes;
    bytes.reserve(text.size());
    for (const QChar c : text) {
        const auto byte = Windows1252::fromUnicode(c.unicode());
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
    for (const char byte : bytes)
        text.append(Windows1252::toUnicode(byte));
    return text;
}

bool isLineBreak(QChar c)
{
    return c == u'\r' || c == u'\n';
}

// Past the line break at `i`: CR LF, CR or LF.
qsizetype afterLineBreak(const QString &text, qsizetype i)
{
    return text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n' ? i + 2 : i + 1;
}

// Past the quoted field that opens at `open`, when it ends as a field must: at its closing
// quote, followed by a comma, a line break or the end.
std::optional<qsizetype> pastQuotedField(const QString &text, qsizetype open)
{
    for (qsizetype i = open + 1; i < text.size(); ++i) {
        if (text[i] != u'"')
            continue;
        if (i + 1 < text.size() && text[i + 1] == u'"') {
            ++i; // a quote inside the field
            continue;
        }
        const qsizetype after = i + 1;
        if (after == text.size() || text[after] == u',' || isLineBreak(text[after]))
            return after;
        return std::nullopt;
    }
    return std::nullopt;
}

// Lines end at their line breaks, except inside a quoted field, whose line breaks are its own.
// A quoted field that does not end as a field must holds none: its line ends at its first line
// break, and is told alone.
QStringList splitLines(const QString &text)
{
    QStringList lines;
    qsizetype start = 0; // of the line being read
    bool fieldStart = true;
    for (qsizetype i = 0; i < text.size();) {
        const QChar c = text[i];
        if (fieldStart && c == u'"') {
            const auto past = pastQuotedField(text, i);
            i = past ? *past
                     : std::find_if(text.cbegin() + i, text.cend(), isLineBreak) - text.cbegin();
            fieldStart = false;
        } else if (isLineBreak(c)) {
            lines.append(text.sliced(start, i - start));
            i = start = afterLineBreak(text, i);
            fieldStart = true;
        } else {
            fieldStart = c == u',';
            ++i;
        }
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

// As a file's bytes read: UTF-8 after a byte-order mark or wherever they are valid UTF-8,
// otherwise Windows-1252.
QString decodeText(const QByteArray &bytes)
{
    if (bytes.startsWith(Utf8Bom))
        return QString::fromUtf8(bytes.sliced(Utf8Bom.size()));
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8(bytes);
    return utf8.hasError() ? decodeWindows1252(bytes) : text;
}

} // namespace

QString formatLine(const Record &record)
{
    QStringList fields{csvField(record.number), csvField(record.name),
                       QString::number(record.type)};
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
    Encoding encoding;
    for (const QString &line : lines)
        encoding.add(line);
    QByteArray bytes = encoding.start();
    for (const QString &line : lines)
        bytes += encoding.line(line);
    return bytes;
}

// Windows-1252 only when the bytes read back as the same text: some also read as UTF-8, as
// other characters ("É·" is C9 B7, which is "ɷ" in UTF-8), and go as UTF-8 instead. The lines
// end in ASCII, so the file reads as UTF-8 when each of its lines does.
void Encoding::add(const QString &line)
{
    const bool first = std::exchange(m_first, false);
    if (!m_fits)
        return;
    const auto bytes = encodeWindows1252(line);
    // Bytes that start as a BOM would be read as one.
    if (!bytes || (first && QByteArrayView(*bytes).startsWith(Utf8Bom))) {
        m_fits = false;
        return;
    }
    const bool ascii =
        std::all_of(bytes->begin(), bytes->end(), [](char byte) { return uchar(byte) < 0x80; });
    if (ascii)
        return;
    m_ascii = false;
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString decoded = utf8(*bytes);
    m_utf8 = m_utf8 && !utf8.hasError();
}

QByteArray Encoding::start() const
{
    return windows1252() ? QByteArray() : Utf8Bom.toByteArray();
}

QByteArray Encoding::line(const QString &line) const
{
    const QString ended = line + QStringLiteral("\r\n");
    return windows1252() ? *encodeWindows1252(ended) : ended.toUtf8();
}

QStringList decodeFile(const QByteArray &bytes)
{
    return splitLines(decodeText(bytes));
}

int lineCount(const QString &line)
{
    int count = 1;
    for (qsizetype i = 0; i < line.size(); ++i) {
        if (isLineBreak(line[i])) {
            ++count;
            i = afterLineBreak(line, i) - 1;
        }
    }
    return count;
}

} // namespace CallPointCsv

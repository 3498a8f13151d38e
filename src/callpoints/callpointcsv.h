#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>

// The call point file: one call point a line, nine comma-separated fields, no header.
// Sites edit it in spreadsheets, so it is read leniently and written the way they write it:
// a field holding a comma, a double quote or a line break is enclosed in double quotes, its
// quotes doubled; the line breaks inside stay the field's own.
namespace CallPointCsv {

inline constexpr qsizetype FieldCount = 9;

struct Record
{
    QString number; // as written, a call point number by its rule: normally "0001"
    QString name;
    qint16 type = 1;
    std::array<bool, 6> zones{};

    bool operator==(const Record &) const = default;
};

// Either a record or what is wrong with the line.
struct ParsedLine
{
    std::optional<Record> record;
    QString error;
};

// "0001,Room 1,1,True,False,False,False,False,False", without a line ending.
QString formatLine(const Record &record);

// Splits at the commas outside quoted fields; fields after the ninth are ignored.
ParsedLine parseLine(const QString &line);

// Each line ended by CR LF; Windows-1252 when every character fits and the bytes cannot be
// mistaken for UTF-8, else UTF-8 with a BOM.
QByteArray encodeFile(const QStringList &lines);

// The choice encodeFile() makes, told the lines one at a time, for a file written as a stream:
// every line is seen before the first is written.
class Encoding
{
public:
    void add(const QString &line);
    bool windows1252() const { return m_fits && (m_ascii || !m_utf8); }

    // What the file starts with: the BOM of UTF-8, or nothing.
    QByteArray start() const;
    // A line with its CR LF.
    QByteArray line(const QString &line) const;

private:
    bool m_first = true;
    bool m_fits = true;  // every character has a byte of Windows-1252
    bool m_ascii = true; // and all of them are ASCII
    bool m_utf8 = true;  // the Windows-1252 bytes also read as UTF-8
};

// UTF-8 when there is a BOM or the bytes are valid UTF-8, else Windows-1252. Lines end at
// CR LF, LF or CR outside quoted fields; a final line ending adds no empty line.
QStringList decodeFile(const QByteArray &bytes);

// How many lines of the file a decoded line takes: one more for each line break it holds.
int lineCount(const QString &line);

} // namespace CallPointCsv

/*
 * Turns batches of held record writes into journal text and back. On writing, each batch becomes
 * compact JSON carrying its call times' offsets from UTC, preceded by the hex SHA-256 of that JSON
 * and a space, one line per batch. On reading, read picks the layout by the first non-blank byte:
 * a brace means the earlier single-document layout, else each non-blank line is checked by
 * checksum. Each batch is then checked for its exact set of keys, its field types, and a round
 * trip of each time through StoredTime. A batch failing any check is counted as damaged, never
 * kept in part.
 */
#include "heldwritefile.h"

#include "storedtime.h"

#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <limits>
#include <optional>

namespace HeldWriteFile {

namespace {

const QString KindCallStart = QStringLiteral("call");
const QString KindCallEnd = QStringLiteral("end");
const QString KindAudit = QStringLiteral("audit");

// The first 64 bytes of a line are this checksum, and fromLine expects the space at byte 64.
constexpr qsizetype ChecksumLength = 64; // SHA-256 in hexadecimal

QString kindName(RecordWrite::Kind kind)
{
    switch (kind) {
    case RecordWrite::Kind::CallStart:
        return KindCallStart;
    case RecordWrite::Kind::CallEnd:
        return KindCallEnd;
    case RecordWrite::Kind::Audit:
        return KindAudit;
    }
    // Reached only for a value outside the three kinds; kindOf refuses its empty name, so such a
    // write would not be read back.
    return {};
}

std::optional<RecordWrite::Kind> kindOf(const QString &name)
{
    if (name == KindCallStart)
        return RecordWrite::Kind::CallStart;
    if (name == KindCallEnd)
        return RecordWrite::Kind::CallEnd;
    if (name == KindAudit)
        return RecordWrite::Kind::Audit;
    return std::nullopt;
}

QString timeText(const QDateTime &value)
{
    return value.isValid() ? StoredTime::toText(value) : QString();
}

// No time for an empty text; none at all for a text that is not a time as the station writes
// one.
std::optional<QDateTime> timeOf(const QString &text)
{
    if (text.isEmpty())
        return QDateTime();
    const QDateTime value = StoredTime::fromText(text);
    // Text that parses yet would be written back differently is refused, so each time read is one
    // StoredTime writes exactly so.
    if (!value.isValid() || StoredTime::toText(value) != text)
        return std::nullopt;
    return value;
}

// The offset from UTC a call's time was taken at, kept beside its text under `key`; journals
// written before kept none.
void putOffset(QJsonObject &object, const char *key, const QDateTime &value)
{
    // Invalid and zero times get no offset key, so on reading placeAtOffset finds it undefined and
    // leaves them as they are.
    if (value.isValid() && !StoredTime::isZero(value))
        object.insert(QLatin1String(key), value.offsetFromUtc());
}

// Puts a time at the offset it was taken at, when the journal kept one; false for an offset
// that is no offset or one without a time.
bool placeAtOffset(QDateTime &value, const QJsonValue &offset)
{
    // Offsets of a full day or more either way are refused; toInteger(MaxOffset) turns a
    // non-integral number into MaxOffset, which fails the same bound.
    constexpr qint64 MaxOffset = 24 * 3600;
    if (offset.isUndefined())
        return true;
    const qint64 seconds = offset.toInteger(MaxOffset);
    if (!offset.isDouble() || qAbs(seconds) >= MaxOffset || !value.isValid() ||
        StoredTime::isZero(value))
        return false;
    // The parsed date and clock time stay as they are and only the offset is attached: 10:00 with
    // an offset of 3600 becomes 10:00 at UTC+1.
    value = QDateTime(value.date(), value.time(), Qt::OffsetFromUTC, int(seconds));
    return true;
}

// Every key is written, with empty text for a missing time, because writeOf demands exactly this
// set of keys.
QJsonObject toJson(const RecordWrite &write)
{
    return {{QStringLiteral("kind"), kindName(write.kind)},
            {QStringLiteral("transId"), write.transId},
            {QStringLiteral("callPointCode"), write.callPointCode},
            {QStringLiteral("callPoint"), write.callPoint},
            {QStringLiteral("callCode"), write.callCode},
            {QStringLiteral("callStart"), timeText(write.callStart)},
            {QStringLiteral("callEnd"), timeText(write.callEnd)},
            {QStringLiteral("action"), write.action},
            {QStringLiteral("when"), timeText(write.when)}};
}

// With the offsets from UTC of the call's times beside their texts.
QJsonObject withOffsets(QJsonObject object, const RecordWrite &write)
{
    // writeOf takes these keys out before matching the fixed set, so writes with or without
    // offsets both read.
    putOffset(object, "callStartOffset", write.callStart);
    putOffset(object, "callEndOffset", write.callEnd);
    return object;
}

// Compares sorted key lists, so one key too many or too few fails; the list is taken by value so
// sorting changes only the copy.
bool hasKeys(const QJsonObject &object, QStringList keys)
{
    keys.sort();
    QStringList present = object.keys();
    present.sort();
    return present == keys;
}

std::optional<RecordWrite> writeOf(const QJsonValue &value)
{
    QJsonObject object = value.toObject();
    // The offsets are taken out first, so the keys left must match the fixed set exactly; a
    // non-object value gives an empty object and fails the isObject test.
    const QJsonValue startOffset = object.take(QLatin1String("callStartOffset"));
    const QJsonValue endOffset = object.take(QLatin1String("callEndOffset"));
    if (!value.isObject() ||
        !hasKeys(object, {"kind", "transId", "callPointCode", "callPoint", "callCode", "callStart",
                          "callEnd", "action", "when"}))
        return std::nullopt;
    const QJsonValue transId = object.value(QLatin1String("transId"));
    // toInteger(-1) gives -1 for a non-integral number, which fails row < 0; the upper bound keeps
    // the row within qint32, so 2147483648 is refused.
    const qint64 row = transId.toInteger(-1);
    if (!transId.isDouble() || row < 0 || row > std::numeric_limits<qint32>::max())
        return std::nullopt;
    for (const char *key : {"kind", "callPointCode", "callPoint", "callCode", "callStart",
                            "callEnd", "action", "when"}) {
        if (!object.value(QLatin1String(key)).isString())
            return std::nullopt;
    }
    const auto text = [&object](const char *key) {
        return object.value(QLatin1String(key)).toString();
    };
    const auto kind = kindOf(text("kind"));
    const auto callStart = timeOf(text("callStart"));
    const auto callEnd = timeOf(text("callEnd"));
    const auto when = timeOf(text("when"));
    if (!kind || !callStart || !callEnd || !when)
        return std::nullopt;
    RecordWrite write;
    write.kind = *kind;
    write.transId = qint32(row);
    write.callPointCode = text("callPointCode");
    write.callPoint = text("callPoint");
    write.callCode = text("callCode");
    write.callStart = *callStart;
    write.callEnd = *callEnd;
    write.action = text("action");
    write.when = *when;
    // An offset beside an empty or zero time fails here; isWellFormed has the last word on the
    // assembled write.
    if (!placeAtOffset(write.callStart, startOffset) || !placeAtOffset(write.callEnd, endOffset) ||
        !write.isWellFormed())
        return std::nullopt;
    return write;
}

std::optional<Batch> batchOf(const QJsonValue &value)
{
    // Ids as newId makes them: lowercase hex of 1 to 16 digits.
    static const QRegularExpression Id(QStringLiteral("^[0-9a-f]{1,16}$"));
    const QJsonObject object = value.toObject();
    const QJsonArray writes = object.value(QLatin1String("writes")).toArray();
    // A batch without writes is damaged.
    if (!value.isObject() || !hasKeys(object, {"id", "writes"}) ||
        !object.value(QLatin1String("writes")).isArray() || writes.isEmpty())
        return std::nullopt;
    Batch batch;
    batch.id = object.value(QLatin1String("id")).toString();
    if (!Id.match(batch.id).hasMatch())
        return std::nullopt;
    // One bad write refuses the whole batch, so no batch is replayed in part.
    for (const QJsonValue &item : writes) {
        const auto write = writeOf(item);
        if (!write)
            return std::nullopt;
        batch.writes.push_back(*write);
    }
    return batch;
}

QByteArray checksum(QByteArrayView bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex();
}

// Whole batches keep their file order, and each refused one adds one to damaged.
void add(Contents &contents, std::optional<Batch> batch)
{
    if (batch)
        contents.whole.push_back(std::move(*batch));
    else
        ++contents.damaged;
}

// One document, {"batches": [...]}, laid out as QJsonDocument lays it out. Damage that leaves
// it readable yet laid out otherwise (two objects run together, whose repeated keys the
// parser silently drops) is placed nowhere: the whole file is one damaged piece then.
Contents readEarlierVersion(const QByteArray &bytes)
{
    Contents contents;
    QJsonParseError error;
    const QJsonDocument parsed = QJsonDocument::fromJson(bytes, &error);
    const QJsonObject document = parsed.object();
    // Any parse error, a layout other than toJson's indented one, or a top level other than a lone
    // batches array makes the whole file one damaged piece, keeping none of its batches.
    if (error.error != QJsonParseError::NoError || parsed.toJson() != bytes ||
        !hasKeys(document, {"batches"}) || !document.value(QLatin1String("batches")).isArray()) {
        contents.damaged = 1;
        return contents;
    }
    for (const QJsonValue &batch : document.value(QLatin1String("batches")).toArray())
        add(contents, batchOf(batch));
    return contents;
}

} // namespace

std::optional<Batch> fromLine(const QByteArray &line)
{
    // A line needs the 64 checksum characters, a space, and at least one byte of JSON.
    if (line.size() <= ChecksumLength + 1 || line.at(ChecksumLength) != ' ')
        return std::nullopt;
    const QByteArray json = line.mid(ChecksumLength + 1);
    // The checksum covers the JSON bytes exactly as on disk, so any changed byte, whitespace
    // included, or an uppercase checksum fails before parsing.
    if (checksum(json) != line.left(ChecksumLength))
        return std::nullopt;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError)
        return std::nullopt;
    // A top-level array yields an empty object, which batchOf refuses.
    return batchOf(document.object());
}

QString newId()
{
    // 64 bits from the system generator in lowercase hex without leading zeros, so 1 to 16
    // characters, as the pattern in batchOf expects.
    return QString::number(QRandomGenerator::system()->generate64(), 16);
}

QByteArray line(const Batch &batch)
{
    QJsonArray writes;
    for (const RecordWrite &write : batch.writes)
        writes.append(withOffsets(toJson(write), write));
    const QByteArray json = QJsonDocument(QJsonObject{{QStringLiteral("id"), batch.id},
                                                      {QStringLiteral("writes"), writes}})
                                .toJson(QJsonDocument::Compact);
    // Compact JSON escapes line feeds inside strings, so each batch stays on its one line.
    return checksum(json) + ' ' + json + '\n';
}

bool isEarlierVersion(const QByteArray &start)
{
    // Leading whitespace is skipped; a line of this version starts with a hex digit.
    return start.trimmed().startsWith('{');
}

Contents read(const QByteArray &bytes)
{
    Contents contents;
    if (isEarlierVersion(bytes)) {
        contents = readEarlierVersion(bytes);
    } else {
        // Blank lines, such as the empty piece after the last line feed, are counted neither whole
        // nor damaged.
        for (const QByteArray &text : bytes.split('\n')) {
            if (!text.trimmed().isEmpty())
                add(contents, fromLine(text));
        }
    }
    // An empty or all-blank file counts as one damaged piece, so sortOut sets it aside instead of
    // taking it for an empty journal.
    if (contents.whole.empty() && contents.damaged == 0)
        contents.damaged = 1;
    return contents;
}

} // namespace HeldWriteFile

/*
 * Holds the call point directory in memory and moves it to and from the CallPoints table.
 * clsCallPoints keeps the records in a vector with the index of the current one. clsCallPointItem
 * is a single view that reads and writes whichever record that index names, so every Items,
 * ItemsBy and IndexOf call moves it. Setters mark a record changed only when a value differs. Save
 * writes new records (ID 0) and changed ones in one transaction.
 */
#include "clscallpoints.h"

#include "callpointnumber.h"
#include "store/database.h"

#include <QSqlError>
#include <QSqlQuery>

namespace {

// Zone columns in array order: the SELECT reads zone n + 1 from column 4 + n, and Save binds them
// after number, name and type.
constexpr auto ZoneColumns = "Zone1, Zone2, Zone3, Zone4, Zone5, Zone6";

} // namespace

// ---- the record view

const CallPointRecord *clsCallPointItem::current() const
{
    const auto &records = m_directory.m_records;
    const qint32 index = m_directory.m_current;
    // Null when no record is current or the index is past the end, which is why every getter falls
    // back to 0, empty or false.
    return index >= 0 && index < qint32(records.size()) ? &records[size_t(index)] : nullptr;
}

CallPointRecord *clsCallPointItem::current()
{
    // Reuses the const lookup's bounds check; the records belong to a directory held by non-const
    // reference, so casting the const away only restores what the directory already allows.
    return const_cast<CallPointRecord *>(std::as_const(*this).current());
}

template <typename T> void clsCallPointItem::write(T CallPointRecord::*field, const T &value)
{
    CallPointRecord *record = current();
    // With no current record, or a value equal to the stored one, the record is left untouched, so
    // setting a field to what it holds does not make Save rewrite the row.
    if (!record || record->*field == value)
        return;
    record->*field = value;
    record->changed = true;
}

qint32 clsCallPointItem::ID() const
{
    const CallPointRecord *record = current();
    return record ? record->id : 0;
}

void clsCallPointItem::setID(qint32 value)
{
    write(&CallPointRecord::id, value);
}

QString clsCallPointItem::Number() const
{
    const CallPointRecord *record = current();
    return record ? record->number : QString();
}

void clsCallPointItem::setNumber(const QString &value)
{
    // Only the first NumberSize characters are kept; the text is not put through the call point
    // number rule here.
    write(&CallPointRecord::number, value.left(clsCallPoints::NumberSize));
}

QString clsCallPointItem::DisplayName() const
{
    const CallPointRecord *record = current();
    return record ? record->displayName : QString();
}

void clsCallPointItem::setDisplayName(const QString &value)
{
    // write compares the form StoredText::keptName returns, not the text as given.
    write(&CallPointRecord::displayName, StoredText::keptName(value));
}

qint16 clsCallPointItem::CallPointType() const
{
    const CallPointRecord *record = current();
    return record ? record->callPointType : 0;
}

void clsCallPointItem::setCallPointType(qint16 value)
{
    write(&CallPointRecord::callPointType, value);
}

bool clsCallPointItem::Zone(int index) const
{
    const CallPointRecord *record = current();
    return record && validZone(index) && record->zones[size_t(index - 1)];
}

void clsCallPointItem::setZone(int index, bool value)
{
    if (!validZone(index))
        return;
    // The zones are written as one array, so it is copied and one entry changed; write then
    // compares whole arrays, and clicking a zone to the value it has marks nothing. An index
    // outside 1 to ZoneCount is ignored.
    auto zones = current() ? current()->zones : std::array<bool, ZoneCount>{};
    zones[size_t(index - 1)] = value;
    write(&CallPointRecord::zones, zones);
}

// ---- the directory

clsCallPoints::clsCallPoints() = default;

qint32 clsCallPoints::Load()
{
    // Cleared first, so a failed open or query leaves an empty directory rather than the old
    // records.
    Clear();
    if (!Database::ensureOpen(m_conn)) {
        m_lastError = m_conn.lastError().text();
        return -1;
    }
    QSqlQuery query(m_conn);
    // Sorted by the stored text; four-digit numbers sort as text in numeric order, e.g. 0009
    // before 0010.
    if (!query.exec(QStringLiteral("SELECT ID, [Value], DisplayValue, CallPointType, %1 "
                                   "FROM CallPoints ORDER BY [Value]")
                        .arg(QLatin1String(ZoneColumns)))) {
        m_lastError = query.lastError().text();
        return -1;
    }
    while (query.next()) {
        CallPointRecord record;
        record.id = query.value(0).toInt();
        record.number = query.value(1).toString();
        record.displayName = query.value(2).toString();
        record.callPointType = qint16(query.value(3).toInt());
        for (int zone = 0; zone < CallPointRecord::ZoneCount; ++zone)
            record.zones[size_t(zone)] = query.value(4 + zone).toBool();
        m_records.push_back(std::move(record));
    }
    return Count();
}

bool clsCallPoints::Save()
{
    // Nothing is written outside one transaction; failing to open or to begin one reports the
    // connection's error.
    if (!Database::ensureOpen(m_conn) || !m_conn.transaction()) {
        m_lastError = m_conn.lastError().text();
        return false;
    }
    QSqlQuery insert(m_conn);
    insert.prepare(
        QStringLiteral("INSERT INTO CallPoints ([Value], DisplayValue, CallPointType, %1) "
                       "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)")
            .arg(QLatin1String(ZoneColumns)));
    QSqlQuery update(m_conn);
    update.prepare(QStringLiteral("UPDATE CallPoints SET [Value] = ?, DisplayValue = ?, "
                                  "CallPointType = ?, Zone1 = ?, Zone2 = ?, Zone3 = ?, Zone4 = ?, "
                                  "Zone5 = ?, Zone6 = ? WHERE ID = ?"));

    std::vector<CallPointRecord *> inserted;
    bool ok = true;
    for (CallPointRecord &record : m_records) {
        // ID 0 marks a record with no row yet: it is inserted whatever its changed flag, while
        // saved records are updated only when changed. E.g. IDs 0, 5 (changed) and 7 (unchanged)
        // give one INSERT, one UPDATE and nothing for 7.
        const bool isNew = record.id == 0;
        if (!isNew && !record.changed)
            continue;
        QSqlQuery &query = isNew ? insert : update;
        // Bind order must follow the placeholders: number, name, type and six zones for both
        // statements, then the ID for the UPDATE's WHERE.
        query.addBindValue(record.number);
        query.addBindValue(record.displayName);
        query.addBindValue(record.callPointType);
        for (bool zone : record.zones)
            query.addBindValue(zone);
        if (!isNew)
            query.addBindValue(record.id);
        if (!query.exec()) {
            m_lastError = query.lastError().text();
            ok = false;
            break;
        }
        if (isNew) {
            // The new ID is taken at once so later saves update the row instead of inserting it
            // again; the pointer is kept so a rollback can undo it, and stays valid because the
            // vector is not resized in this loop.
            record.id = query.lastInsertId().toInt();
            inserted.push_back(&record);
        }
    }
    // Changed flags are cleared only after the commit, so a failed save leaves every change
    // pending for the next attempt.
    if (ok && m_conn.commit()) {
        for (CallPointRecord &record : m_records)
            record.changed = false;
        return true;
    }
    // A failed statement has already set lastError; only a failed commit takes the connection's
    // error here.
    if (ok)
        m_lastError = m_conn.lastError().text();
    m_conn.rollback();
    // Nothing reached the table: the new records are new again.
    for (CallPointRecord *record : inserted)
        record->id = 0;
    return false;
}

void clsCallPoints::Clear()
{
    m_records.clear();
    m_current = -1;
}

clsCallPointItem &clsCallPoints::Items(qint32 index)
{
    // An index out of range leaves no record current, so the returned view reads 0, empty or false
    // and ignores writes.
    m_current = index >= 0 && index < Count() ? index : -1;
    return m_item;
}

clsCallPointItem &clsCallPoints::ItemsByID(qint32 callPointId)
{
    // The match becomes current, or no record does when none has that ID.
    IndexOfCallPointID(QString::number(callPointId));
    return m_item;
}

clsCallPointItem &clsCallPoints::ItemsByNumber(qint32 callPointNumber)
{
    // E.g. 5 becomes "5", which the number rule reads as 0005; a negative number is no call point
    // number and finds nothing.
    IndexOfCallPointNumber(QString::number(callPointNumber));
    return m_item;
}

template <typename Match> qint32 clsCallPoints::find(Match matches)
{
    // Linear from the start, so the first match wins and becomes current; with no match no record
    // is current.
    for (qint32 i = 0; i < Count(); ++i) {
        if (matches(m_records[size_t(i)])) {
            m_current = i;
            return i;
        }
    }
    m_current = -1;
    return -1;
}

qint32 clsCallPoints::IndexOfCallPointID(const QString &callPointId)
{
    bool ok = false;
    // Text that is not a whole number, such as "" or "abc", clears the current record and finds
    // nothing.
    const qint64 id = callPointId.trimmed().toLongLong(&ok);
    if (!ok) {
        m_current = -1;
        return -1;
    }
    return find([id](const CallPointRecord &record) { return record.id == id; });
}

qint32 clsCallPoints::IndexOfCallPointNumber(const QString &callPointNumber)
{
    const auto wanted = CallPointNumber::normalised(callPointNumber);
    if (!wanted) {
        m_current = -1;
        return -1;
    }
    // Stored numbers are compared as text against the four-digit form.
    return find([&wanted](const CallPointRecord &record) { return record.number == *wanted; });
}

qint32 clsCallPoints::IndexOfCallPointName(const QString &callPointName)
{
    // Names compare as the database compares text: regardless of case.
    return find([&callPointName](const CallPointRecord &record) {
        // Only case is ignored: no trimming, so " Bathroom" does not match "Bathroom".
        return record.displayName.compare(callPointName, Qt::CaseInsensitive) == 0;
    });
}

qint32 clsCallPoints::Add(const QString &callPointNumber, const QString &callPointName,
                          qint16 callPointType,
                          const std::array<bool, CallPointRecord::ZoneCount> &zones)
{
    // Checked before saveChanges, so a bad number costs no save and returns 0 with lastError
    // untouched.
    if (!CallPointNumber::normalised(callPointNumber))
        return 0;
    if (!saveChanges([&] { append(callPointNumber, callPointName, callPointType, zones); }))
        return 0;
    // Any other pending changes were saved with it. The new record is last and becomes current;
    // Save set its ID from the inserted row.
    m_current = Count() - 1;
    return m_records.back().id;
}

bool clsCallPoints::append(const QString &callPointNumber, const QString &callPointName,
                           qint16 callPointType,
                           const std::array<bool, CallPointRecord::ZoneCount> &zones)
{
    const auto number = CallPointNumber::normalised(callPointNumber);
    if (!number)
        return false;
    CallPointRecord record;
    record.number = *number;
    // A blank name becomes "<Point n>" with the number as typed, e.g. "5" gives "<Point 5>" while
    // the number is stored as 0005.
    record.displayName = StoredText::keptName(
        callPointName.trimmed().isEmpty() ? QStringLiteral("<Point %1>").arg(callPointNumber)
                                          : callPointName);
    record.callPointType = callPointType;
    record.zones = zones;
    // The ID stays 0 and changed stays false: the zero ID alone makes Save insert it.
    m_records.push_back(std::move(record));
    m_current = Count() - 1;
    return true;
}

bool clsCallPoints::Remove(qint32 callPointId)
{
    if (!Database::ensureOpen(m_conn))
        return false;
    QSqlQuery query(m_conn);
    query.prepare(QStringLiteral("DELETE FROM CallPoints WHERE ID = ?"));
    query.addBindValue(callPointId);
    if (!query.exec()) {
        m_lastError = query.lastError().text();
        return false;
    }
    // The directory is read again so it matches the rows left; as with any Load, pending changes
    // are dropped, and a failed read returns false.
    return Load() >= 0;
}

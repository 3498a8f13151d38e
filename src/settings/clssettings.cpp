/*
 * Reads and writes the six zone names held in the first Settings row in rowid order. Load must
 * succeed before Save, because Load records the rowid that Save's UPDATE targets. Each failure
 * stores its message through fail and returns false.
 */
#include "clssettings.h"

#include "store/database.h"

#include <QSqlError>
#include <QSqlQuery>

bool clsSettings::Load()
{
    // These are reset first, so after a failed Load Count is 0 and Save refuses, instead of
    // working with stale values.
    m_count = 0;
    m_rowId = -1;
    m_names = {};
    if (!Database::ensureOpen(m_conn))
        return fail(m_conn.lastError().text());
    QSqlQuery query(m_conn);
    const QString select = QStringLiteral(
        "SELECT rowid, Zone1, Zone2, Zone3, Zone4, Zone5, Zone6 FROM Settings ORDER BY rowid");
    if (!query.exec(select))
        return fail(query.lastError().text());
    if (!query.next()) {
        // An empty table gets a row with an empty Zone1 and is then read again, so the rowid
        // always comes from the database.
        if (!query.exec(QStringLiteral("INSERT INTO Settings (Zone1) VALUES ('')")) ||
            !query.exec(select) || !query.next())
            return fail(query.lastError().text());
    }
    m_rowId = query.value(0).toLongLong();
    for (int zone = 0; zone < ZoneCount; ++zone)
        m_names[size_t(zone)] = query.value(1 + zone).toString();
    m_count = 1;
    // Rows after the first are only counted; their names are never read.
    while (query.next())
        ++m_count;
    return true;
}

bool clsSettings::Save()
{
    if (m_rowId < 0)
        return fail(QStringLiteral("the zone names were not loaded"));
    for (int zone = 1; zone <= ZoneCount; ++zone) {
        if (Zone(zone).size() > ZoneNameSize)
            return fail(QStringLiteral("the name of zone %1 is longer than %2 characters")
                            .arg(zone)
                            .arg(ZoneNameSize));
    }
    if (!Database::ensureOpen(m_conn))
        return fail(m_conn.lastError().text());
    QSqlQuery query(m_conn);
    query.prepare(QStringLiteral("UPDATE Settings SET Zone1 = ?, Zone2 = ?, Zone3 = ?, Zone4 = ?, "
                                 "Zone5 = ?, Zone6 = ? WHERE rowid = ?"));
    for (const QString &name : m_names)
        query.addBindValue(name.isNull() ? QStringLiteral("") : name);
    query.addBindValue(m_rowId);
    if (!query.exec())
        return fail(query.lastError().text());
    return true;
}

QString clsSettings::Zone(int index) const
{
    return validZone(index) ? m_names[size_t(index - 1)] : QString();
}

void clsSettings::setZone(int index, const QString &name)
{
    if (validZone(index))
        m_names[size_t(index - 1)] = name;
}

bool clsSettings::fail(const QString &error)
{
    m_lastError = error;
    return false;
}

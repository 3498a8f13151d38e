#pragma once

#include <QSqlDatabase>
#include <QString>

#include <array>

// The site's names for its six zones, kept in the one row of the Settings table.
class clsSettings
{
public:
    static constexpr int ZoneCount = 6;
    static constexpr qsizetype ZoneNameSize = 25;

    void Init(const QSqlDatabase &conn) { m_conn = conn; }
    // Reads the row, adding it first when the table has none.
    bool Load();
    // Writes the names back; a name longer than the column is refused, not cut.
    bool Save();
    // Rows read by the last Load.
    qint32 Count() const { return m_count; }
    QString lastError() const { return m_lastError; }

    // Zones count from 1 to ZoneCount; names change in memory until Save.
    QString Zone(int index) const;
    void setZone(int index, const QString &name);

private:
    static bool validZone(int index) { return index >= 1 && index <= ZoneCount; }
    bool fail(const QString &error);

    QSqlDatabase m_conn;
    qint64 m_rowId = -1;
    qint32 m_count = 0;
    std::array<QString, ZoneCount> m_names;
    QString m_lastError;
};

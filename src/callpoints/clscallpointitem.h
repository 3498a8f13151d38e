#pragma once

#include <QString>

#include <array>

// One call point as the directory holds it in memory.
struct CallPointRecord
{
    static constexpr int ZoneCount = 6;

    qint32 id = 0; // given by the database when the record is first saved
    QString number;
    QString displayName;
    qint16 callPointType = 1;
    std::array<bool, ZoneCount> zones{};
    bool changed = false;
};

class clsCallPoints;

// The directory's one view of a record: it shows whichever record is current, so a caller
// reads or writes one record before it asks the directory for the next.
class clsCallPointItem
{
public:
    static constexpr int ZoneCount = CallPointRecord::ZoneCount;

    // Without a current record the getters read 0, empty or false.
    qint32 ID() const;
    void setID(qint32 value);
    QString Number() const;
    void setNumber(const QString &value);
    QString DisplayName() const;
    void setDisplayName(const QString &value);
    qint16 CallPointType() const;
    void setCallPointType(qint16 value);
    // Zones count from 1 to ZoneCount.
    bool Zone(int index) const;
    void setZone(int index, bool value);

private:
    friend class clsCallPoints;
    explicit clsCallPointItem(clsCallPoints &directory) : m_directory(directory) {}

    const CallPointRecord *current() const;
    CallPointRecord *current();
    // Writes only a value that differs, so a save touches only records that really changed.
    template <typename T> void write(T CallPointRecord::*field, const T &value);
    static bool validZone(int index) { return index >= 1 && index <= ZoneCount; }

    clsCallPoints &m_directory;
};

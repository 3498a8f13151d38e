#pragma once

#include "clscallpointitem.h"
#include "store/storedtext.h"

#include <QSqlDatabase>
#include <QString>

#include <vector>

// The call point directory: every row of CallPoints, held in memory in number order.
// Changes collect in memory and are written together by Save.
class clsCallPoints
{
public:
    // Longest texts the columns take; longer values are cut.
    static constexpr qsizetype NumberSize = 10;
    static constexpr qsizetype DisplayNameSize = StoredText::NameLength;
    static inline const QString TypeNames[] = {QStringLiteral("Silent"), QStringLiteral("Normal"),
                                               QStringLiteral("Assist"),
                                               QStringLiteral("Emergency")};

    clsCallPoints();
    clsCallPoints(const clsCallPoints &) = delete;
    clsCallPoints &operator=(const clsCallPoints &) = delete;

    void Init(const QSqlDatabase &conn) { m_conn = conn; }
    // Reads the table afresh, dropping unsaved changes; returns Count, or -1 on a failure.
    qint32 Load();
    // Writes every added and changed record in one transaction; on a failure nothing is
    // written and every change stays pending.
    bool Save();
    void Clear();
    QString lastError() const { return m_lastError; }

    qint32 Count() const { return qint32(m_records.size()); }
    clsCallPointItem &Items(qint32 index);
    clsCallPointItem &ItemsByID(qint32 callPointId);
    clsCallPointItem &ItemsByNumber(qint32 callPointNumber);
    clsCallPointItem &SelectedItem() { return m_item; }

    // Each returns the index of the first match, which becomes current, or -1 with no
    // record current.
    qint32 IndexOfCallPointID(const QString &callPointId);
    // By the call point number rule: "5", "05", "0005" and "00005" all find 0005; a text that
    // is not a call point number finds nothing.
    qint32 IndexOfCallPointNumber(const QString &callPointNumber);
    qint32 IndexOfCallPointName(const QString &callPointName);

    // Appends and saves a call point; its new ID, or 0 when the number breaks the call point
    // number rule or the database refused the row (lastError says why).
    qint32 Add(const QString &callPointNumber, const QString &callPointName, qint16 callPointType,
               const std::array<bool, CallPointRecord::ZoneCount> &zones);
    bool Remove(qint32 callPointId);

    // Appends a call point to the copy only, to be saved with other changes; false when the
    // number breaks the call point number rule.
    bool append(const QString &callPointNumber, const QString &callPointName, qint16 callPointType,
                const std::array<bool, CallPointRecord::ZoneCount> &zones);

    // Makes `changes` to the copy and saves them, with everything else pending, in one
    // transaction. When the save fails the copy is put back as it was before the changes.
    template <typename Changes> bool saveChanges(Changes changes)
    {
        const std::vector<CallPointRecord> before = m_records;
        changes();
        if (Save())
            return true;
        m_records = before;
        m_current = -1;
        return false;
    }

private:
    friend class clsCallPointItem;

    template <typename Match> qint32 find(Match matches);

    QSqlDatabase m_conn;
    std::vector<CallPointRecord> m_records;
    qint32 m_current = -1;
    clsCallPointItem m_item{*this};
    QString m_lastError;
};

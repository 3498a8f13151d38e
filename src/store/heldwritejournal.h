#pragma once

#include "recordwrite.h"

#include <QSqlDatabase>
#include <QString>

#include <vector>

// Writes the station could not make before it closed (calls, end times, audit entries), kept
// in a small file beside the database until the next start writes them: in order, and once.
// Each closing adds one batch; a batch goes into the database in one transaction together
// with its audit entry, which is how a batch already written is known again.
class HeldWriteJournal
{
public:
    static constexpr auto Suffix = ".held";
    static constexpr auto ReplayedAction = "Held writes replayed";

    explicit HeldWriteJournal(const QString &databasePath);

    QString path() const { return m_path; }
    bool exists() const;

    // Adds the writes as one batch behind those kept already; the file is on disk when this
    // returns true.
    bool append(const std::vector<RecordWrite> &writes, QString *error);

    struct Replay
    {
        qsizetype written = 0; // writes made now
        QString error;         // why some are still kept, if any are
    };
    // Makes every batch not made before, then removes the file.
    Replay replay(QSqlDatabase &conn, const QDateTime &now);

private:
    QString m_path;
};

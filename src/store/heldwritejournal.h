#pragma once

#include "heldwritefile.h"
#include "recordwrite.h"

#include <QFile>
#include <QSet>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include <deque>
#include <optional>
#include <vector>

// Writes the station could not make before it closed (calls, end times, audit entries), kept
// in a small file beside the database until the next start writes them: in order, and once.
// Each closing adds one batch; a batch goes into the database in one transaction together
// with its audit entry, which is how a batch already written is known again. A batch is
// checked whole before any of it is written; what is damaged is never written and never
// deleted, but moved aside for a technician. A held end goes only to its own call: one that
// finds another call in its row (the writes were held for another file) is kept aside too.
class HeldWriteJournal
{
public:
    static constexpr auto Suffix = ".held";
    static constexpr auto DamagedSuffix = ".damaged";
    static constexpr auto UnmatchedSuffix = ".unmatched";
    static constexpr auto ReplayedAction = "Held writes replayed";
    static constexpr auto DamagedAction = "Held writes damaged";
    static constexpr auto UnmatchedAction = "Held ends unmatched";

    // The journal in the file at `path`.
    explicit HeldWriteJournal(const QString &path);

    // Where a station keeps its held writes: beside its database, and, for a close when that
    // place takes none (its disk full), the user's state folder ($XDG_STATE_HOME/Corvalo; the
    // service's is /var/tmp), under a name of that database's own.
    static QString besidePath(const QString &databasePath);
    static QString secondPath(const QString &databasePath);
    static QStringList places(const QString &databasePath)
    {
        return {besidePath(databasePath), secondPath(databasePath)};
    }

    QString path() const { return m_path; }
    bool exists() const;

    // Adds the writes as one batch behind those kept already; the file is on disk when this
    // returns true.
    bool append(const std::vector<RecordWrite> &writes, QString *error);

    struct Replay
    {
        qsizetype written = 0;        // writes made now
        qsizetype batchesWritten = 0; // whole batches made now
        qsizetype batchesKept = 0;    // damaged batches, or pieces of the file, moved aside
        QString keptIn;               // where those were moved, if there were any
        qsizetype endsKept = 0;       // held ends whose call is not in this database
        QString endsKeptIn;           // where those were kept, in the journal's form
        QString error;                // why the file, or part of it, is still waiting
    };
    // Makes every whole batch not made before, a batch at a time so that a station reads its
    // receiver between them, then removes the file; moves damage aside and says so in the
    // audit log.
    class Replayer;

private:
    // Adds a batch under a name it already has.
    bool appendBatch(const HeldWriteFile::Batch &batch, QString *error);

    struct Sorted
    {
        std::vector<HeldWriteFile::Batch> whole;
        qsizetype damaged = 0;
        QString keptIn;
        QString error; // the damage could not be moved aside: the file is as it was
    };
    // Reads the file and moves a copy of it aside when part of it is damaged, leaving only
    // the whole batches in it.
    Sorted sortOut();
    // A name beside the journal that no earlier damaged file has.
    QString freeDamagedPath() const;

    QString m_path;
};

class HeldWriteJournal::Replayer
{
public:
    // Opens the journal; its batches are read one at a time, as the steps reach them, so a
    // long journal keeps no start waiting.
    Replayer(const HeldWriteJournal &journal, QSqlDatabase &conn);

    QString path() const { return m_journal.path(); }
    bool done() const;
    // Reads the next piece of the file and makes it when it is a whole batch not made before;
    // a failure ends the replay.
    void step(const QDateTime &now);
    // After the last step: removes the file when all of it is made, or moves it aside, as it
    // is, when part of it was damaged, and says so.
    Replay finish(const QDateTime &now);

private:
    // The next piece of the file: a whole batch, or none for damage or a blank line.
    std::optional<HeldWriteFile::Batch> read();
    // Ends whose call is not in this database go aside for a technician, in a batch of their
    // own under the batch's name.
    bool keepAside(const HeldWriteFile::Batch &ends);
    void moveAside();

    HeldWriteJournal m_journal;
    QSqlDatabase &m_conn;
    QFile m_file;
    std::deque<HeldWriteFile::Batch> m_earlier; // a file of the version before, read whole
    qsizetype m_pieces = 0;
    qsizetype m_damaged = 0;
    qint32 m_lastRowBefore = 0; // rows after it are this start's: no held end's call
    // The markers of the batches in the database, read at the first batch (after the replay
    // of another place), each batch made here added.
    std::optional<QSet<QString>> m_madeBefore;
    Replay m_result;
};

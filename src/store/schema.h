#pragma once

#include <QSqlDatabase>
#include <QString>

// The one definition of the database's tables: migrations compiled in as SQL, run in order,
// each raising the version kept in Settings to its own. An empty database runs them all.
namespace Schema {

// The version each migration brings a file to.
enum Version : int {
    Tables = 1,    // the tables as the first program kept them
    ZoneNames,     // the six zones' names in Settings
    Indexes,       // what today's counts and the reports search by
    NewQuickPicks, // "Yesterday", "Last Week" and "Last Month"
    CallOffsets,   // the offsets from UTC a call started and ended at
    CentralOutbox, // the central link's outbox and the triggers that fill it
    Current = CentralOutbox
};

// Runs the migrations after `from` up to `to`, each in a transaction of its own with the
// raise of the stored version, so a failure (a read-only file, say) leaves the file whole at
// the last version reached. False then, and `error` says why. One the file has reached
// meanwhile is passed over.
bool migrate(QSqlDatabase &conn, int from, int to, QString *error = nullptr);

// Runs the statements of an SQL file (a resource or on disk) as they stand.
bool runScript(QSqlDatabase &conn, const QString &path, QString *error = nullptr);

} // namespace Schema

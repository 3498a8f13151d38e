#pragma once

#include <QSqlDatabase>
#include <QString>

// The one shared connection to Corvalo.mdb and the upgrade of its schema.
namespace Database {

inline constexpr auto FileName = "Corvalo.mdb";
inline constexpr auto DriverName = "QSQLITE";

// Corvalo.mdb in the given folder.
QString filePath(const QString &folder);

// The file a connection opened by OpenDatabaseConnection reads.
QString connectionFilePath(const QSqlDatabase &conn);

// Opens an existing database file (never creates one) with the settings that make each
// committed call durable. Returns false when the file is missing or is no database.
bool OpenDatabaseConnection(QSqlDatabase &conn, const QString &path);

// Holders of the shared connection reopen it when they find it closed.
bool ensureOpen(QSqlDatabase &conn);

inline constexpr auto CannotFindTitle = "Cannot find DB";
inline constexpr auto CannotFindText =
    "An Error occured while attempting to connection to the database. Please place database in "
    "same location as EXE. The database is called Corvalo.mdb. Thank You.";

struct SchemaUpgrade
{
    enum class Outcome { Current, Updated, Failed };
    Outcome outcome = Outcome::Current;
    int failedStep = 0; // which step failed, shown to the user

    // What the user is told, if anything.
    QString message() const;
};

// Brings the file to the schema's current version. A file of the first program (version 1, or
// no Settings table) is told of its upgrade; a later step that fails is tried again at the
// next start, and the station runs on without what it adds. A file of a version this program
// does not know is left as it is.
SchemaUpgrade UpdateDatabaseSchema(QSqlDatabase &conn);

// The same without a word, for a file of version 2 or later, by the programs that read a file
// the station may not have opened since; false when a step failed, and `error` says why.
bool BringUpToDate(QSqlDatabase &conn, QString *error = nullptr);

// Whether the calls' table has the columns of the offsets from UTC a call started and ended
// at (CallStartOffset, CallEndOffset), which a database of an older version may lack.
bool hasCallOffsets(QSqlDatabase &conn);

} // namespace Database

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

// Brings the file to version 2: a Settings table with the six zone names.
SchemaUpgrade UpdateDatabaseSchema(QSqlDatabase &conn);

// Adds the indexes that today's counts and the reports search by, where a database made
// before them lacks them; false when one could not be made (a read-only file, say).
bool CreateMissingIndexes(QSqlDatabase &conn);

// Adds the columns of the offsets from UTC a call started and ended at (CallStartOffset,
// CallEndOffset) where a database made before them lacks them; false when they could not be
// added (a read-only file, say). Rows written before them keep NULL there.
bool AddCallOffsets(QSqlDatabase &conn);
// Whether the calls' table has those columns.
bool hasCallOffsets(QSqlDatabase &conn);

// Adds the quick picks shipped since the first databases ("Yesterday", "Last Week", "Last
// Month") where a database lacks them; a pick of the same description in any case is the
// site's and stays as it is. False when they could not be added (a read-only file, say).
bool AddMissingQuickPicks(QSqlDatabase &conn);

// The outbox of the central link: a row of CentralOutbox for every call, call end, audit entry
// and call point change, written by triggers in the same transaction as the change itself
// while CentralForwarding holds a row (the station forwards). Made where a database lacks it;
// false when it could not be made (a read-only file, say).
bool CreateCentralOutbox(QSqlDatabase &conn);

// Adds a Settings table at version 1; false when the table could not be made.
bool CreateSettingsTable(QSqlDatabase &conn);

} // namespace Database

#pragma once

#include <QDate>
#include <QSqlDatabase>
#include <QString>

#include <functional>
#include <optional>

// Dated copies of the database: one file a day, "2003-12-11 Corvalo.mdb", in the configured
// folder or in "Backup" beside the program.
namespace Backup {

struct Error
{
    int number = 0;
    QString description;
};

// The program's folder, then "Backup" and a separator, in the platform's form.
QString defaultFolder(const QString &programFolder);

// Where today's copy goes. A configured folder must exist; the default one is made when
// missing.
struct Target
{
    QString path;
    std::optional<Error> error;
};
Target target(const QString &configuredFolder, const QString &programFolder, const QDate &day);

// What a user can act on when SQLite could not write the copy at `path`.
Error copyError(int sqliteCode, const QString &path);

// Told how far a copy has gone, from 0 to 100; false stops it.
using Progress = std::function<bool(int percent)>;

// Copies the open database, newest calls included, into `path`, a few pages at a time with
// `progress` told between them. The copy is of the database as it stands when the copy
// begins; calls written meanwhile go on and are the next copy's. It is made beside `path` and
// takes the name only once complete, so an earlier copy is never left half-overwritten; a
// copy stopped by `progress` leaves nothing.
std::optional<Error> copyDatabase(QSqlDatabase &conn, const QString &path,
                                  const Progress &progress = {});

// The same, on a connection of its own to the database file at `databasePath`: for a copy made
// on a thread of its own.
std::optional<Error> copyDatabaseFile(const QString &databasePath, const QString &path,
                                      const Progress &progress = {});

} // namespace Backup

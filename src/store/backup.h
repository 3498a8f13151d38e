#pragma once

#include <QDate>
#include <QSqlDatabase>
#include <QString>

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

// Copies the open database, newest calls included, into `path`. The copy is made beside it
// and takes the name only once complete, so an earlier copy is never left half-overwritten.
std::optional<Error> copyDatabase(QSqlDatabase &conn, const QString &path);

} // namespace Backup

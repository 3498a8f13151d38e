/*
 * Decides at start whether the database file can be used and, if not, builds a Refusal whose title
 * and text tell the user why. refusal first checks write access to the file and to SQLite's side
 * files, then the file's SQLite header. It then opens a read-only connection of its own to check
 * the tables and columns the station needs, and runs SQLite's quick check on a file no larger than
 * QuickCheckLimit. readOnlyFolder separately refuses a database whose folder lies on a read-only
 * file system.
 */
#include "databasecheck.h"

#include "database.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QStorageInfo>
#include <QUrl>
#include <QUuid>

#include <initializer_list>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <fcntl.h>
#include <pwd.h>
#include <unistd.h>
#endif

namespace {

// The files SQLite keeps beside the database while it writes. One that is there and may not
// be written makes SQLite open the database read-only, and every call would be held.
const char *const SideFiles[] = {"-wal", "-shm", "-journal"};

// Kept apart from Denied because each gets its own message: changing rights for the one, mounting
// writable or another folder for the other.
enum class Access { Allowed, Denied, ReadOnlyFileSystem };

// With the rights the station runs with.
Access accessTo(const QString &file, bool write)
{
#ifdef Q_OS_UNIX
    const int mode = write ? R_OK | W_OK : R_OK;
    // AT_EACCESS tests with the effective user and group the process acts with. A file that does
    // not exist passes: a side file is absent while nothing is being written, and SQLite makes it
    // when needed.
    if (::faccessat(AT_FDCWD, QFile::encodeName(file).constData(), mode, AT_EACCESS) == 0 ||
        errno == ENOENT)
        return Access::Allowed;
    return errno == EROFS ? Access::ReadOnlyFileSystem : Access::Denied;
#else
    const QFileInfo info(file);
    return info.isReadable() && (!write || info.isWritable()) ? Access::Allowed : Access::Denied;
#endif
}

QString userName()
{
#ifdef Q_OS_UNIX
    // getpwuid gives null when the user has no entry; the numeric ID is shown then.
    if (const passwd *user = ::getpwuid(::geteuid()))
        return QString::fromLocal8Bit(user->pw_name);
    return QString::number(::geteuid());
#else
    return qEnvironmentVariable("USERNAME");
#endif
}

// As ls shows them: "0644 (rw-r--r--)".
QString modeText(QFile::Permissions permissions)
{
    const QFile::Permission bits[] = {QFile::ReadOwner, QFile::WriteOwner, QFile::ExeOwner,
                                      QFile::ReadGroup, QFile::WriteGroup, QFile::ExeGroup,
                                      QFile::ReadOther, QFile::WriteOther, QFile::ExeOther};
    int mode = 0;
    QString letters;
    for (std::size_t i = 0; i < std::size(bits); ++i) {
        const bool set = permissions.testFlag(bits[i]);
        mode = mode << 1 | (set ? 1 : 0);
        // The bits run owner, group, other, each as read, write, execute, so i % 3 picks the
        // letter. For owner read and write and read for the rest, mode collects 110100100 in
        // binary and the result is "0644 (rw-r--r--)".
        letters += set ? QLatin1String("rwx").at(qsizetype(i % 3)) : QLatin1Char('-');
    }
    return QStringLiteral("%1 (%2)").arg(mode, 4, 8, QLatin1Char('0')).arg(letters);
}

QString permissionRefusal(const QString &database, const QString &file)
{
    const QFileInfo info(file);
    // An owner or group without a name is shown by its number.
    const QString owner = info.owner().isEmpty() ? QString::number(info.ownerId()) : info.owner();
    const QString group = info.group().isEmpty() ? QString::number(info.groupId()) : info.group();
    const QString user = userName();
    // When the file can at least be read, only writing is named as refused.
    const QString denied = accessTo(file, false) == Access::Allowed
                               ? QStringLiteral("write")
                               : QStringLiteral("read or write");
    const QString what = file == database
                             ? QStringLiteral("its database %1").arg(QDir::toNativeSeparators(file))
                             : QStringLiteral("%1, which SQLite keeps beside the database")
                                   .arg(QDir::toNativeSeparators(file));
    return QStringLiteral("Corvalo may not %1 %2: the file belongs to user %3 and group %4 with "
                          "mode %5, and Corvalo runs as user %6. Corvalo does not start, as it "
                          "could record no call. Let that user write the file: make it the "
                          "file's owner (chown), or give the file to group dialout with write "
                          "for the group (chgrp dialout, chmod g+w) and make the user a member "
                          "of dialout.")
        .arg(denied, what, owner, group, modeText(info.permissions()), user);
}

QString readOnlyFileSystemRefusal(const QString &file)
{
    return QStringLiteral("Corvalo cannot write %1: the file system that holds it is mounted "
                          "read-only. Corvalo does not start, as it could record no call. Mount "
                          "it writable, or keep the database in a writable folder (the option "
                          "--database or the setting DataFolder).")
        .arg(QDir::toNativeSeparators(file));
}

// The database is checked before its side files, and the first refused file decides the message.
std::optional<QString> writeProblem(const QString &path)
{
    QStringList files{path};
    for (const char *side : SideFiles)
        files.append(path + QLatin1String(side));
    for (const QString &file : std::as_const(files)) {
        switch (accessTo(file, true)) {
        case Access::Allowed:
            break;
        case Access::Denied:
            return permissionRefusal(path, file);
        case Access::ReadOnlyFileSystem:
            return readOnlyFileSystemRefusal(file);
        }
    }
    return std::nullopt;
}

// A table by name and the columns that must be in it; other columns may be there too.
struct Table
{
    const char *name;
    std::initializer_list<const char *> columns;
};

// What the station and its reports read and write. Settings is made by the schema upgrade.
const Table NeededTables[] = {
    {"CallTransactions",
     {"TransID", "CallPointCode", "CallPoint", "CallCode", "CallStart", "CallEnd"}},
    {"CallPoints",
     {"ID", "Value", "DisplayValue", "CallPointType", "Zone1", "Zone2", "Zone3", "Zone4", "Zone5",
      "Zone6"}},
    {"AppActivity", {"Action", "TimeDateStamp"}},
    {"QuickPicks",
     {"QuickPickID", "QuickPickValue", "QuickPickCode", "QuickPickTimeFrom", "QuickPickTimeTo",
      "QuickPickDescription", "QuickPickEnabled", "QuickPickBuiltIn"}},
};

std::optional<QString> fileProblem(const QString &path)
{
    // The 16 bytes an SQLite database file begins with, its closing NUL included; the two-argument
    // constructor keeps that NUL.
    static const QByteArray header("SQLite format 3\0", 16);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("the file cannot be read (%1)").arg(file.errorString());
    // Tested apart from the header so an empty file gets its own message; a file shorter than the
    // header fails the comparison below.
    if (file.size() == 0)
        return QStringLiteral("the file is empty");
    if (file.read(header.size()) != header)
        return QStringLiteral("the file is not an SQLite database");
    return std::nullopt;
}

std::optional<QString> tableProblem(QSqlDatabase &conn, const Table &table)
{
    QSqlQuery query(conn);
    // table_info gives no rows, not an error, for a table that is not there, hence the empty test
    // below; its column 1 is the column's name.
    if (!query.exec(QStringLiteral("PRAGMA table_info([%1])").arg(QLatin1String(table.name))))
        return query.lastError().text();
    QStringList present;
    // Lowercased, as SQLite matches column names regardless of case.
    while (query.next())
        present.append(query.value(1).toString().toLower());
    if (present.isEmpty())
        return QStringLiteral("it has no table %1").arg(QLatin1String(table.name));
    for (const char *column : table.columns) {
        if (!present.contains(QString::fromLatin1(column).toLower()))
            return QStringLiteral("its table %1 has no column %2")
                .arg(QLatin1String(table.name), QLatin1String(column));
    }
    return std::nullopt;
}

std::optional<QString> damage(QSqlDatabase &conn)
{
    QSqlQuery query(conn);
    // quick_check(1) reports at most one problem; a sound file gives the single row "ok".
    if (!query.exec(QStringLiteral("PRAGMA quick_check(1)")))
        return QStringLiteral("SQLite's quick check fails: %1").arg(query.lastError().text());
    if (query.next() && query.value(0).toString() != QLatin1String("ok"))
        return QStringLiteral("SQLite's quick check finds damage: %1")
            .arg(query.value(0).toString());
    return std::nullopt;
}

std::optional<QString> contentProblem(const QString &path)
{
    // A unique connection name keeps this throwaway connection apart from the shared one; it opens
    // read-only, so the check writes nothing.
    QSqlDatabase conn = QSqlDatabase::addDatabase(QLatin1String(Database::DriverName),
                                                  QUuid::createUuid().toString());
    const QString name = conn.connectionName();
    conn.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY;QSQLITE_OPEN_URI;"
                                          "QSQLITE_BUSY_TIMEOUT=5000"));
    conn.setDatabaseName(QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()).toString());
    std::optional<QString> found;
    // A failed open sets `found`, and the table checks and the quick check are then skipped.
    if (!conn.open())
        found = conn.lastError().text();
    for (const Table &table : NeededTables) {
        if (!found)
            found = tableProblem(conn, table);
    }
    // quick_check reads the whole file, so files above the limit go without it.
    if (!found && QFileInfo(path).size() <= DatabaseCheck::QuickCheckLimit)
        found = damage(conn);
    conn.close();
    // The handle must be let go before removeDatabase, which otherwise finds the connection still
    // in use.
    conn = QSqlDatabase();
    QSqlDatabase::removeDatabase(name);
    return found;
}

std::optional<QString> problem(const QString &path)
{
    // The header is checked before any open, so a file that is no SQLite database is never handed
    // to the driver.
    if (auto found = fileProblem(path))
        return found;
    return contentProblem(path);
}

} // namespace

namespace DatabaseCheck {

bool diskFull(const QString &path)
{
    const QStorageInfo disk(QFileInfo(path).absolutePath());
    // Storage that cannot be read out counts as not full.
    return disk.isValid() && disk.isReady() && disk.bytesAvailable() < FullBelowBytes;
}

std::optional<Refusal> refusal(const QString &path)
{
    // Permissions first: a file the station may not read is no damaged file.
    if (auto denied = writeProblem(path))
        return Refusal{QLatin1String(NotWritableTitle), *denied};
    // A problem found while the disk is full gives no refusal, and the start goes on.
    if (auto found = problem(path); found && !diskFull(path))
        return Refusal{QLatin1String(RefusalTitle),
                       QStringLiteral("%1 cannot be used as the Corvalo database: %2. Corvalo "
                                      "does not start; put a working Corvalo.mdb (a backup, say) "
                                      "in its place.")
                           .arg(QDir::toNativeSeparators(path), *found)};
    return std::nullopt;
}

std::optional<Refusal> readOnlyFolder(const QString &path)
{
    // Only a read-only file system refuses here; a folder that is merely not writable passes, as
    // does one that does not exist.
    if (accessTo(QFileInfo(path).absolutePath(), true) != Access::ReadOnlyFileSystem)
        return std::nullopt;
    return Refusal{QLatin1String(NotWritableTitle), readOnlyFileSystemRefusal(path)};
}

} // namespace DatabaseCheck

#include "backup.h"

#include "datafolder.h"
#include "sqliterows.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sqlite3.h>

#include <filesystem>
#include <system_error>

namespace Backup {

namespace {

// The numbers a user or a support person knows these failures by.
constexpr int DiskFull = 61;
constexpr int PermissionDenied = 70;
constexpr int PathAccessError = 75;
constexpr int PathNotFound = 76;

// What an attempt can leave beside the copy: the copy itself and the journals SQLite keeps.
void removeAttempt(const QString &partial)
{
    for (const char *suffix : {"", "-journal", "-wal", "-shm"})
        QFile::remove(partial + QLatin1String(suffix));
}

QString folderOf(const QString &path)
{
    return QDir::toNativeSeparators(QFileInfo(path).absolutePath());
}

// The copy, as one file: no journal beside it. Fails with SQLite's result code.
int writeCopy(sqlite3 *source, const QString &path)
{
    sqlite3 *copy = nullptr;
    int rc = sqlite3_open_v2(QFile::encodeName(path).constData(), &copy,
                             SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK) {
        sqlite3_close(copy);
        return rc;
    }
    if (sqlite3_backup *backup = sqlite3_backup_init(copy, "main", source, "main")) {
        rc = sqlite3_backup_step(backup, -1);
        sqlite3_backup_finish(backup);
        rc = rc == SQLITE_DONE ? SQLITE_OK : rc;
    } else {
        rc = sqlite3_errcode(copy);
    }
    if (rc == SQLITE_OK)
        rc = sqlite3_exec(copy, "PRAGMA journal_mode=DELETE", nullptr, nullptr, nullptr);
    sqlite3_close(copy);
    return rc;
}

} // namespace

Error copyError(int sqliteCode, const QString &path)
{
    const QString folder = folderOf(path);
    switch (sqliteCode & 0xFF) {
    case SQLITE_FULL:
        return {DiskFull, QStringLiteral("The disk that holds %1 is full. Make room on it, or "
                                         "choose another backup folder in Settings.")
                              .arg(folder)};
    case SQLITE_CANTOPEN:
    case SQLITE_READONLY:
    case SQLITE_PERM:
        return {PermissionDenied,
                QStringLiteral("The backup cannot be written in %1. Check that the folder is "
                               "writable, or choose another backup folder in Settings.")
                    .arg(folder)};
    default:
        return {PathAccessError,
                QStringLiteral("Writing the backup to %1 failed (%2). Check the disk, or choose "
                               "another backup folder in Settings.")
                    .arg(QDir::toNativeSeparators(path),
                         QString::fromUtf8(sqlite3_errstr(sqliteCode)))};
    }
}

QString defaultFolder(const QString &programFolder)
{
    return QDir::toNativeSeparators(QDir(programFolder).filePath(QStringLiteral("Backup")) +
                                    QLatin1Char('/'));
}

Target target(const QString &configuredFolder, const QString &programFolder, const QDate &day)
{
    const QString fileName =
        day.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" Corvalo.mdb");
    if (!configuredFolder.isEmpty()) {
        if (!QFileInfo(configuredFolder).isDir())
            return {{},
                    Error{PathNotFound,
                          QStringLiteral("The backup folder %1 does not exist. Make it, or choose "
                                         "another backup folder in Settings.")
                              .arg(configuredFolder)}};
        return {QDir(configuredFolder).filePath(fileName), std::nullopt};
    }
    const QString folder = QDir(programFolder).filePath(QStringLiteral("Backup"));
    if (!DataFolder::makeFolderIn(programFolder, QStringLiteral("Backup")))
        return {{},
                Error{PermissionDenied,
                      QStringLiteral("The backup folder %1 cannot be made. Check that %2 is "
                                     "writable, or choose a backup folder in Settings.")
                          .arg(QDir::toNativeSeparators(folder),
                               QDir::toNativeSeparators(programFolder))}};
    return {QDir(folder).filePath(fileName), std::nullopt};
}

std::optional<Error> copyDatabase(QSqlDatabase &conn, const QString &path)
{
    sqlite3 *source = sqliteHandle(conn);
    if (!source)
        return Error{PathAccessError, QStringLiteral("The database is not open")};
    const QString partial = path + QStringLiteral(".partial");
    removeAttempt(partial);
    if (const int rc = writeCopy(source, partial); rc != SQLITE_OK) {
        removeAttempt(partial);
        return copyError(rc, path);
    }
    std::error_code failure;
    std::filesystem::rename(std::filesystem::path(partial.toStdU16String()),
                            std::filesystem::path(path.toStdU16String()), failure);
    if (failure) {
        removeAttempt(partial);
        return Error{
            PathAccessError,
            QStringLiteral("The earlier backup %1 cannot be replaced (%2).")
                .arg(QDir::toNativeSeparators(path), QString::fromStdString(failure.message()))};
    }
    return std::nullopt;
}

} // namespace Backup

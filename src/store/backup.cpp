/*
 * Makes dated copies of the SQLite database with SQLite's online backup API. target picks the
 * file, and copyDatabase or copyDatabaseFile supply the source handle. copyFrom has writeCopy
 * write into a ".partial" file beside the target, then renames it over the target. Snapshot keeps
 * one read transaction open for the whole stepped copy, and copyError turns SQLite result codes
 * into a numbered Error with a message the user can act on.
 */
#include "backup.h"

#include "datafolder.h"
#include "sqliterows.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sqlite3.h>

#include <chrono>
#include <filesystem>
#include <system_error>

namespace Backup {

namespace {

// The numbers a user or a support person knows these failures by.
constexpr int UserInterrupt = 18;
constexpr int DiskFull = 61;
constexpr int PermissionDenied = 70;
constexpr int PathAccessError = 75;
constexpr int PathNotFound = 76;

// What an attempt can leave beside the copy: the copy itself and the journals SQLite keeps.
void removeAttempt(const QString &partial)
{
    // The empty suffix removes the copy itself; removing a file that is not there just fails and
    // is ignored, so this runs both before and after an attempt.
    for (const char *suffix : {"", "-journal", "-wal", "-shm"})
        QFile::remove(partial + QLatin1String(suffix));
}

QString folderOf(const QString &path)
{
    return QDir::toNativeSeparators(QFileInfo(path).absolutePath());
}

// Pages copied at a time: a step is short, and a stop is heard between two.
constexpr int PagesPerStep = 256;
// How long the copy's own connection waits for a writer's moment of exclusive access.
constexpr std::chrono::milliseconds BusyTimeout{5000};

// The source as it stands now, for the whole copy: a read transaction, unless the connection
// holds one already. Writers go on meanwhile; a copy made in steps without it would start
// again at each write.
class Snapshot
{
public:
    explicit Snapshot(sqlite3 *source) : m_source(source)
    {
        // A zero autocommit means a transaction is already open; the caller's own transaction then
        // fixes the source, and m_began stays false so the destructor leaves it alone.
        if (!sqlite3_get_autocommit(source))
            return;
        // BEGIN alone reads nothing; reading the schema starts the read transaction, and with it
        // the snapshot, now.
        m_rc = sqlite3_exec(source, "BEGIN; SELECT count(*) FROM sqlite_schema", nullptr, nullptr,
                            nullptr);
        m_began = m_rc == SQLITE_OK;
    }
    ~Snapshot()
    {
        if (m_began)
            sqlite3_exec(m_source, "COMMIT", nullptr, nullptr, nullptr);
    }
    // A copy would commit the same transaction twice.
    Snapshot(const Snapshot &) = delete;
    Snapshot &operator=(const Snapshot &) = delete;

    int result() const { return m_rc; }

private:
    sqlite3 *m_source;
    int m_rc = SQLITE_OK;
    bool m_began = false;
};

// Copies the pages a step at a time; SQLITE_INTERRUPT when `progress` stopped it.
int copyPages(sqlite3_backup *backup, const Progress &progress)
{
    int rc = SQLITE_OK;
    while (rc == SQLITE_OK) {
        rc = sqlite3_backup_step(backup, PagesPerStep);
        // On a failure, or with no `progress`, only the report is skipped; the loop's condition
        // still ends the loop on any code other than SQLITE_OK, SQLITE_DONE included.
        if ((rc != SQLITE_OK && rc != SQLITE_DONE) || !progress)
            continue;
        const qint64 pages = sqlite3_backup_pagecount(backup);
        const qint64 copied = pages - sqlite3_backup_remaining(backup);
        // With 1000 pages and 744 remaining, 256 are copied and 25 is reported; an empty source
        // reports 100. The 64-bit product keeps 100 * copied from overflowing.
        if (!progress(pages > 0 ? int(100 * copied / pages) : 100))
            return SQLITE_INTERRUPT;
    }
    // SQLITE_DONE becomes SQLITE_OK so callers test a single success code.
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

// The copy, as one file: no journal beside it. Fails with SQLite's result code.
int writeCopy(sqlite3 *source, const QString &path, const Progress &progress)
{
    const Snapshot snapshot(source);
    if (snapshot.result() != SQLITE_OK)
        return snapshot.result();
    sqlite3 *copy = nullptr;
    int rc = sqlite3_open_v2(QFile::encodeName(path).constData(), &copy,
                             SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK) {
        // sqlite3_open_v2 can hand back a handle even when it fails, and closing a null handle
        // does nothing, so the handle is closed either way.
        sqlite3_close(copy);
        return rc;
    }
    if (sqlite3_backup *backup = sqlite3_backup_init(copy, "main", source, "main")) {
        rc = copyPages(backup, progress);
        // finish frees the backup on every outcome, an interrupted copy included.
        sqlite3_backup_finish(backup);
    } else {
        // A failed init leaves its error on the destination connection.
        rc = sqlite3_errcode(copy);
    }
    if (rc == SQLITE_OK)
        rc = sqlite3_exec(copy, "PRAGMA journal_mode=DELETE", nullptr, nullptr, nullptr);
    sqlite3_close(copy);
    return rc;
}

// Copies from `source` into `path` by way of a partial copy beside it.
std::optional<Error> copyFrom(sqlite3 *source, const QString &path, const Progress &progress)
{
    const QString partial = path + QStringLiteral(".partial");
    // An earlier stopped or failed attempt may have left files under this name.
    removeAttempt(partial);
    if (const int rc = writeCopy(source, partial, progress); rc != SQLITE_OK) {
        removeAttempt(partial);
        if (rc == SQLITE_INTERRUPT)
            return Error{UserInterrupt, QStringLiteral("The backup was stopped before it was "
                                                       "complete; nothing was written.")};
        return copyError(rc, path);
    }
    std::error_code failure;
    // rename replaces an earlier copy of the same name, so a second copy on the same day
    // overwrites the first only once it is complete; the UTF-16 paths keep names beyond ASCII.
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

} // namespace

Error copyError(int sqliteCode, const QString &path)
{
    const QString folder = folderOf(path);
    // The mask reduces an extended result code to its primary one: SQLITE_IOERR_WRITE, 778,
    // becomes SQLITE_IOERR, 10, and falls to the default.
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
    // "/opt/app" gives "/opt/app/Backup/", with backslashes on Windows.
    return QDir::toNativeSeparators(QDir(programFolder).filePath(QStringLiteral("Backup")) +
                                    QLatin1Char('/'));
}

Target target(const QString &configuredFolder, const QString &programFolder, const QDate &day)
{
    const QString fileName =
        day.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" Corvalo.mdb");
    // An empty configured folder means the default one; a configured folder is never made here.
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

std::optional<Error> copyDatabase(QSqlDatabase &conn, const QString &path, const Progress &progress)
{
    sqlite3 *source = sqliteHandle(conn);
    // No handle to copy from is reported as a database that is not open.
    if (!source)
        return Error{PathAccessError, QStringLiteral("The database is not open")};
    return copyFrom(source, path, progress);
}

std::optional<Error> copyDatabaseFile(const QString &databasePath, const QString &path,
                                      const Progress &progress)
{
    sqlite3 *source = nullptr;
    // No SQLITE_OPEN_CREATE: a missing file fails instead of being made empty.
    const int rc = sqlite3_open_v2(QFile::encodeName(databasePath).constData(), &source,
                                   SQLITE_OPEN_READWRITE, nullptr);
    // The Snapshot's BEGIN and read then wait up to 5 seconds for a writer instead of failing at
    // once with SQLITE_BUSY.
    sqlite3_busy_timeout(source, int(BusyTimeout.count()));
    std::optional<Error> error;
    if (rc != SQLITE_OK)
        error = Error{PathAccessError, QStringLiteral("The database %1 cannot be opened (%2).")
                                           .arg(QDir::toNativeSeparators(databasePath),
                                                QString::fromUtf8(sqlite3_errstr(rc)))};
    else
        error = copyFrom(source, path, progress);
    // Closed on every path, a failed open included.
    sqlite3_close(source);
    return error;
}

} // namespace Backup

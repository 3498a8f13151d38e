#include "backup.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDriver>

#include <sqlite3.h>

#include <filesystem>
#include <system_error>

namespace Backup {

namespace {

// The numbers a user or a support person knows these failures by.
constexpr int PathNotFound = 76;
constexpr int PathAccessError = 75;

sqlite3 *handleOf(QSqlDatabase &conn)
{
    const QVariant handle = conn.driver()->handle();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3 *const *>(handle.constData());
}

Error sqliteError(sqlite3 *db, int code)
{
    return {code, QString::fromUtf8(db ? sqlite3_errmsg(db) : sqlite3_errstr(code))};
}

// The copy, as one file: no journal beside it.
std::optional<Error> writeCopy(sqlite3 *source, const QString &path)
{
    sqlite3 *copy = nullptr;
    int rc = sqlite3_open_v2(QFile::encodeName(path).constData(), &copy,
                             SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK) {
        const Error error = sqliteError(copy, rc);
        sqlite3_close(copy);
        return error;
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
    std::optional<Error> error;
    if (rc != SQLITE_OK)
        error = sqliteError(copy, rc);
    sqlite3_close(copy);
    return error;
}

} // namespace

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
            return {
                {},
                Error{PathNotFound, QStringLiteral("Path not found: %1").arg(configuredFolder)}};
        return {QDir(configuredFolder).filePath(fileName), std::nullopt};
    }
    const QString folder = QDir(programFolder).filePath(QStringLiteral("Backup"));
    if (!QDir().mkpath(folder))
        return {{}, Error{PathAccessError, QStringLiteral("Cannot create %1").arg(folder)}};
    return {QDir(folder).filePath(fileName), std::nullopt};
}

std::optional<Error> copyDatabase(QSqlDatabase &conn, const QString &path)
{
    sqlite3 *source = handleOf(conn);
    if (!source)
        return Error{PathAccessError, QStringLiteral("The database is not open")};
    const QString partial = path + QStringLiteral(".partial");
    QFile::remove(partial);
    if (auto error = writeCopy(source, partial)) {
        QFile::remove(partial);
        return error;
    }
    std::error_code failure;
    std::filesystem::rename(std::filesystem::path(partial.toStdU16String()),
                            std::filesystem::path(path.toStdU16String()), failure);
    if (failure) {
        QFile::remove(partial);
        return Error{failure.value(), QString::fromStdString(failure.message())};
    }
    return std::nullopt;
}

} // namespace Backup

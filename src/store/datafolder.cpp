#include "datafolder.h"

#include "database.h"
#include "installeddatabase.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#include <unistd.h>
#endif

QString DataFolder::installedDataFolder()
{
    return QStringLiteral(CORVALO_INSTALLED_DATA_FOLDER);
}

QString DataFolder::installedProgramFolder()
{
    return QStringLiteral(CORVALO_INSTALLED_PROGRAM_FOLDER);
}

DataFolder DataFolder::choose(const QString &option, const QString &setting,
                              const QString &programFolder)
{
    if (!option.isEmpty()) {
        const QFileInfo given(option);
        const bool namesTheFile =
            !given.isDir() && given.fileName() == QLatin1String(Database::FileName);
        return {namesTheFile ? given.absolutePath() : given.absoluteFilePath(), true};
    }
    if (!setting.trimmed().isEmpty())
        return {QFileInfo(setting.trimmed()).absoluteFilePath(), true};
    if (QFileInfo(programFolder).canonicalFilePath() ==
        QFileInfo(installedProgramFolder()).canonicalFilePath())
        return {installedDataFolder(), true};
    return {programFolder, false};
}

bool DataFolder::prepare(QString *error) const
{
    if (!createsDatabase)
        return true;
    if (!QDir().mkpath(path)) {
        *error = QStringLiteral("cannot create the folder %1").arg(path);
        return false;
    }
    const QString database = Database::filePath(path);
    if (QFileInfo::exists(database))
        return true;
    if (!createDatabase(database, error))
        return false;
    // In a folder the station's users share (the package's is writable by group dialout), so
    // is the database.
    if (QFileInfo(path).permissions() & QFile::WriteGroup)
        QFile::setPermissions(database, QFile::permissions(database) | QFile::WriteGroup);
    return true;
}

bool DataFolder::makeFolderIn(const QString &dataFolder, const QString &name)
{
    const QString folder = QDir(dataFolder).filePath(name);
    if (!QDir().mkpath(folder))
        return false;
#ifdef Q_OS_UNIX
    // Only the folder's owner may change it; for anyone else it stays as it is.
    const QByteArray shared = QFile::encodeName(dataFolder);
    const QByteArray made = QFile::encodeName(folder);
    struct stat data = {};
    struct stat own = {};
    if (::stat(shared.constData(), &data) == 0 && (data.st_mode & S_IWGRP) &&
        ::stat(made.constData(), &own) == 0 && own.st_uid == ::geteuid()) {
        // Group rights for the data folder's group only, never for another group of the user's.
        const bool sameGroup =
            own.st_gid == data.st_gid || ::chown(made.constData(), uid_t(-1), data.st_gid) == 0;
        // Set after the change of group, which may clear the set-group-ID bit.
        if (sameGroup)
            ::chmod(made.constData(), (own.st_mode & 07777) | (data.st_mode & S_IRWXG));
    }
#endif
    return true;
}

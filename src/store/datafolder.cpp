#include "datafolder.h"

#include "database.h"
#include "installeddatabase.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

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
    if (!createDatabaseFromScript(database, QLatin1String(BuiltInSchema), error))
        return false;
    // In a folder the station's users share (the package's is writable by group dialout), so
    // is the database.
    if (QFileInfo(path).permissions() & QFile::WriteGroup)
        QFile::setPermissions(database, QFile::permissions(database) | QFile::WriteGroup);
    return true;
}

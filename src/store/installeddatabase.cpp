#include "installeddatabase.h"

#include <QFile>
#include <QFileInfo>

#include <sqlite3.h>

namespace {

bool runScript(const QString &path, const QByteArray &script, QString *error)
{
    sqlite3 *db = nullptr;
    const int opened = sqlite3_open_v2(QFile::encodeName(path).constData(), &db,
                                       SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    char *message = nullptr;
    const bool ok = opened == SQLITE_OK &&
                    sqlite3_exec(db, script.constData(), nullptr, nullptr, &message) == SQLITE_OK;
    if (!ok && error)
        *error = QString::fromUtf8(message ? message : sqlite3_errmsg(db));
    sqlite3_free(message);
    sqlite3_close(db);
    return ok;
}

} // namespace

bool createDatabaseFromScript(const QString &path, const QString &scriptPath, QString *error)
{
    return createDatabaseFromScripts(path, {scriptPath}, error);
}

bool createDatabaseFromScripts(const QString &path, const QStringList &scriptPaths, QString *error)
{
    if (QFileInfo::exists(path)) {
        if (error)
            *error = QStringLiteral("%1 exists already").arg(path);
        return false;
    }
    QByteArray script;
    for (const QString &scriptPath : scriptPaths) {
        QFile scriptFile(scriptPath);
        if (!scriptFile.open(QIODevice::ReadOnly)) {
            if (error)
                *error = QStringLiteral("%1: %2").arg(scriptPath, scriptFile.errorString());
            return false;
        }
        script += scriptFile.readAll() + '\n';
    }
    const QString partial = path + QStringLiteral(".partial");
    QFile::remove(partial);
    if (!runScript(partial, script, error)) {
        QFile::remove(partial);
        return false;
    }
    if (!QFile::rename(partial, path)) {
        if (error)
            *error = QStringLiteral("cannot create %1").arg(path);
        QFile::remove(partial);
        return false;
    }
    return true;
}

#include "singleinstance.h"

#include <QDir>
#include <QStandardPaths>

namespace {

QString lockPath()
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty())
        folder = QDir::tempPath();
    return QDir(folder).filePath(QStringLiteral("Corvalo.lock"));
}

} // namespace

SingleInstance::SingleInstance() : m_lock(lockPath())
{
    m_lock.setStaleLockTime(0); // a stale lock is one whose holder is gone, however recent
}

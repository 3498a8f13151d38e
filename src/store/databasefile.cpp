/*
 * Remembers the device and inode the database path named when it was opened and compares them with
 * what the path names now, so a deleted or replaced file is noticed. Without stat, every identity
 * is (0, 0), so the file always counts as still there.
 */
#include "databasefile.h"

#include <QFile>
#include <QFileInfo>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

namespace {

std::optional<std::pair<quint64, quint64>> identityOf(const QString &path)
{
#ifdef Q_OS_UNIX
    struct stat info = {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return std::nullopt;
    return std::pair<quint64, quint64>(quint64(info.st_dev), quint64(info.st_ino));
#else
    // An open file cannot be deleted or replaced here.
    Q_UNUSED(path)
    return std::pair<quint64, quint64>(0, 0);
#endif
}

} // namespace

DatabaseFile::DatabaseFile(const QString &path) : m_path(path), m_identity(identityOf(path)) {}

bool DatabaseFile::isStillThere() const
{
    // A path that could not be stat'ed when the file was opened never counts as still there.
    return m_identity && identityOf(m_path) == m_identity;
}

QString DatabaseFile::lostText() const
{
    return QStringLiteral("The database file %1 was removed or replaced while Corvalo was running")
        .arg(QFileInfo(m_path).fileName());
}

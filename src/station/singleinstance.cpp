#include "singleinstance.h"

#include <QFile>
#include <QFileInfo>
#include <QSysInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The lock file was removed, or replaced, between its opening and its lock: the lock taken is
// on a file nobody else will find.
bool stillNamedBy(int fd, const QByteArray &path)
{
    struct stat opened = {};
    struct stat named = {};
    return ::fstat(fd, &opened) == 0 && ::stat(path.constData(), &named) == 0 &&
           opened.st_dev == named.st_dev && opened.st_ino == named.st_ino;
}

} // namespace

SingleInstance::SingleInstance(const QString &databasePath)
    : m_database(databasePath), m_path(databasePath + QLatin1String(Suffix))
{}

SingleInstance::~SingleInstance()
{
    release();
}

bool SingleInstance::tryLock()
{
    release();
    m_heldByAnother = false;
    m_error.clear();
    const QString resolved = QFileInfo(m_database).canonicalFilePath();
    m_path = (resolved.isEmpty() ? m_database : resolved) + QLatin1String(Suffix);
    const QByteArray path = QFile::encodeName(m_path);
    for (;;) {
        const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
        if (fd < 0) {
            m_error = QString::fromLocal8Bit(std::strerror(errno));
            return false;
        }
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            m_heldByAnother = errno == EWOULDBLOCK;
            m_error = QString::fromLocal8Bit(std::strerror(errno));
            ::close(fd);
            return false;
        }
        if (stillNamedBy(fd, path)) {
            m_fd = fd;
            break;
        }
        ::close(fd);
    }
    // Who holds it, for a person who looks; with the disk full it stays empty, and holds all
    // the same.
    const QByteArray holder = QByteArray::number(::getpid()) + "\nCorvalo\n" +
                              QSysInfo::machineHostName().toUtf8() + '\n';
    if (::ftruncate(m_fd, 0) == 0) {
        [[maybe_unused]] const auto written =
            ::write(m_fd, holder.constData(), size_t(holder.size()));
    }
    return true;
}

void SingleInstance::release()
{
    if (m_fd < 0)
        return;
    // Removed while still locked: a station that opened it meanwhile finds it gone.
    ::unlink(QFile::encodeName(m_path).constData());
    ::close(m_fd);
    m_fd = -1;
}

#pragma once

#include <QFile>
#include <QString>

#include <cerrno>
#include <cstring>
#include <sys/mount.h>
#include <unistd.h>

// Takes the right to write a file from this process and the programs it starts, as for a user
// who may read the file but not write it. Its write permissions go; root, whom permissions do
// not stop, gets the file bound read-only over itself instead. All is put back at the end.
class ReadOnlyFile
{
public:
    explicit ReadOnlyFile(const QString &path)
        : m_path(QFile::encodeName(path)), m_permissions(QFile::permissions(path))
    {
        if (::geteuid() != 0) {
            m_changed = QFile::setPermissions(path, m_permissions & ~WritePermissions);
            if (!m_changed)
                m_failure = QStringLiteral("the write permissions of %1 cannot be taken").arg(path);
            return;
        }
        m_mounted = ::mount(m_path.constData(), m_path.constData(), nullptr, MS_BIND, nullptr) == 0;
        if (m_mounted && ::mount(nullptr, m_path.constData(), nullptr,
                                 MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) == 0)
            return;
        m_failure = QStringLiteral("running as root, whom file permissions do not stop, and %1 "
                                   "cannot be bound read-only over itself here: %2")
                        .arg(path, QString::fromLocal8Bit(std::strerror(errno)));
    }

    ~ReadOnlyFile()
    {
        if (m_mounted)
            ::umount2(m_path.constData(), MNT_DETACH);
        if (m_changed)
            QFile::setPermissions(QFile::decodeName(m_path), m_permissions);
    }

    ReadOnlyFile(const ReadOnlyFile &) = delete;
    ReadOnlyFile &operator=(const ReadOnlyFile &) = delete;

    // Why the file could not be made read-only; empty when it is.
    QString failure() const { return m_failure; }
    // Read-only by its mount rather than by its permissions.
    bool isBound() const { return m_mounted && m_failure.isEmpty(); }

private:
    static constexpr QFile::Permissions WritePermissions =
        QFile::WriteOwner | QFile::WriteUser | QFile::WriteGroup | QFile::WriteOther;

    QByteArray m_path;
    QFile::Permissions m_permissions;
    bool m_changed = false;
    bool m_mounted = false;
    QString m_failure;
};

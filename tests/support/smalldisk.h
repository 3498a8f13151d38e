#pragma once

#include <QFile>
#include <QStorageInfo>
#include <QTemporaryDir>
#include <QTest>

#include <sys/mount.h>

// A small filesystem of the test's own, which it can fill as a disk fills or make read-only.
// Only where the test may mount one (as root, with the right to mount).
class SmallDisk
{
public:
    SmallDisk()
    {
        m_mounted = ::mount("tmpfs", QFile::encodeName(m_folder.path()).constData(), "tmpfs", 0,
                            "size=4m") == 0;
    }
    ~SmallDisk()
    {
        if (m_mounted)
            ::umount2(QFile::encodeName(m_folder.path()).constData(), MNT_DETACH);
    }
    SmallDisk(const SmallDisk &) = delete;
    SmallDisk &operator=(const SmallDisk &) = delete;

    bool isMounted() const { return m_mounted; }
    // Mounts it again read-only, as a disk whose file system went read-only.
    bool makeReadOnly()
    {
        return ::mount("tmpfs", QFile::encodeName(m_folder.path()).constData(), "tmpfs",
                       MS_REMOUNT | MS_RDONLY, nullptr) == 0;
    }
    QString path() const { return m_folder.path(); }

    // Takes every byte left but `leave`.
    void fill(qint64 leave = 0)
    {
        QFile filler(m_folder.filePath(QStringLiteral("filler")));
        QVERIFY(filler.open(QIODevice::WriteOnly));
        const QByteArray block(4096, '\0');
        while (QStorageInfo(m_folder.path()).bytesAvailable() > leave + block.size() &&
               filler.write(block) == block.size() && filler.flush()) {
        }
        // The last block's worth, to the byte.
        const qint64 rest = QStorageInfo(m_folder.path()).bytesAvailable() - leave;
        if (rest > 0) {
            filler.write(QByteArray(rest, '\0'));
            filler.flush();
        }
    }

private:
    QTemporaryDir m_folder;
    bool m_mounted = false;
};

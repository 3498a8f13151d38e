/*
 * Measures the free space of the folder's disk in whole megabytes and signals only when the
 * reading crosses the threshold in either direction.
 */
#include "storagewatch.h"

#include <QStorageInfo>

StorageWatch::StorageWatch(QObject *parent) : QObject(parent) {}

void StorageWatch::check()
{
    const QStorageInfo disk(m_folder);
    if (!disk.isValid() || !disk.isReady()) {
        m_freeMB.reset();
        return;
    }
    const qint64 free = disk.bytesAvailable() / (1024 * 1024);
    m_freeMB = free;
    // With a threshold of 500, 499 MB is low and 500 is not. A disk that cannot be read leaves
    // m_low as it was.
    const bool low = free < m_thresholdMB;
    if (low == m_low)
        return;
    m_low = low;
    if (low)
        Q_EMIT spaceLow(free);
    else
        Q_EMIT spaceRecovered(free);
}

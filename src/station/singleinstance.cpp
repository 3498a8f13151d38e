#include "singleinstance.h"

SingleInstance::SingleInstance(const QString &databasePath)
    : m_path(databasePath + QLatin1String(Suffix)), m_lock(m_path)
{
    m_lock.setStaleLockTime(0); // a stale lock is one whose holder is gone, however recent
}

#pragma once

#include <QLockFile>

// One station per database: a second one, whoever runs it, finds the lock file beside the
// database taken. A lock left by a station that was killed is taken over.
class SingleInstance
{
public:
    static constexpr auto Suffix = ".lock";

    explicit SingleInstance(const QString &databasePath);

    bool tryLock() { return m_lock.tryLock(0); }
    // Another station holds the lock (rather than the lock file failing).
    bool heldByAnother() const { return m_lock.error() == QLockFile::LockFailedError; }
    QString path() const { return m_path; }

private:
    QString m_path;
    QLockFile m_lock;
};

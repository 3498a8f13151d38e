#pragma once

#include <QString>

// One station per database: a second one, whoever runs it, finds the lock file beside the
// database locked. The lock is the system's own on the open file (flock), so it needs nothing
// written: a full disk keeps no station from holding it, and it goes with the process, so a
// station that was killed leaves none behind. The file is found beside the file the
// database's path leads to: a link to another station's database finds that station's lock.
class SingleInstance
{
public:
    static constexpr auto Suffix = ".lock";

    explicit SingleInstance(const QString &databasePath);
    ~SingleInstance();
    SingleInstance(const SingleInstance &) = delete;
    SingleInstance &operator=(const SingleInstance &) = delete;

    bool tryLock();
    // Another station holds the lock (rather than the lock file failing).
    bool heldByAnother() const { return m_heldByAnother; }
    // Why the lock file failed, when it did.
    QString errorString() const { return m_error; }
    // The lock file, once tried.
    QString path() const { return m_path; }

private:
    void release();

    QString m_database;
    QString m_path;
    int m_fd = -1;
    bool m_heldByAnother = false;
    QString m_error;
};

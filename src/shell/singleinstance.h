#pragma once

#include <QLockFile>

// Only one copy of the station runs for a user: a second one finds the lock taken. A lock
// left by a copy that was killed is taken over.
class SingleInstance
{
public:
    SingleInstance();

    bool tryLock() { return m_lock.tryLock(0); }

private:
    QLockFile m_lock;
};

/*
 * On Linux, setpriority with a thread id lowers that thread alone to nice 10, below the default 0;
 * elsewhere nothing changes.
 */
#include "threadpriority.h"

#include <QtGlobal>

#ifdef Q_OS_LINUX
#include <sys/resource.h>
#include <unistd.h>
#endif

namespace {

constexpr int BackgroundNice = 10;

} // namespace

namespace ThreadPriority {

void yieldToCallPath()
{
#ifdef Q_OS_LINUX
    setpriority(PRIO_PROCESS, id_t(gettid()), BackgroundNice);
#endif
}

} // namespace ThreadPriority

/*
 * Lets another thread shut down the socket of whichever central connection is armed now. One mutex
 * guards the socket and the for-good flag, so arm, disarm and both cuts may run on different
 * threads in any order.
 */
#include "connectioncut.h"

#include "centralconnection.h"

#include <QtGlobal>

#ifdef Q_OS_WIN
#include <winsock2.h>
#else
#include <sys/socket.h>
#endif

namespace {

#ifdef Q_OS_WIN
constexpr int BothWays = SD_BOTH;
#else
constexpr int BothWays = SHUT_RDWR;
#endif

} // namespace

void ConnectionCut::arm(const QSqlDatabase &conn)
{
    const std::lock_guard lock(m_mutex);
    m_socket = CentralConnection::socketOf(conn);
    // After cutForGood, a connection armed later is cut the moment it is armed.
    if (m_forGood)
        shutDown();
}

void ConnectionCut::disarm()
{
    const std::lock_guard lock(m_mutex);
    m_socket = -1;
}

void ConnectionCut::cut()
{
    const std::lock_guard lock(m_mutex);
    shutDown();
}

void ConnectionCut::cutForGood()
{
    const std::lock_guard lock(m_mutex);
    m_forGood = true;
    shutDown();
}

void ConnectionCut::shutDown()
{
    // Shut down, not closed: the connection's own close still owns the descriptor.
    if (m_socket >= 0)
        ::shutdown(m_socket, BothWays);
}

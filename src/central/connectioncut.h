#pragma once

#include <QSqlDatabase>

#include <mutex>

// A central connection's socket, for another thread to cut when the server stops answering
// without closing it (a process stopped, a network that drops packets): the statement waiting
// on it fails at once, as if the server had gone, where the system would wait for minutes.
class ConnectionCut
{
public:
    // On the connection's thread, once it is open.
    void arm(const QSqlDatabase &conn);
    // On the connection's thread, before it is closed: its socket may be reused after that.
    void disarm();
    // From any thread: the connection armed now, if any.
    void cut();
    // From any thread: that one and any armed later, for a worker that is to stop.
    void cutForGood();

private:
    void shutDown();

    std::mutex m_mutex;
    int m_socket = -1;
    bool m_forGood = false;
};

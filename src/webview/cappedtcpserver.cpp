#include "cappedtcpserver.h"

#include <QTcpSocket>
#include <QTimer>

CappedTcpServer::CappedTcpServer(std::chrono::milliseconds requestTimeout, QObject *parent)
    : QTcpServer(parent), m_requestTimeout(requestTimeout)
{}

void CappedTcpServer::setStreaming(QTcpSocket *socket)
{
    if (const auto it = m_connections.find(socket); it != m_connections.end()) {
        it->second.waitingSince = 0;
        it->second.deadline->stop();
    }
}

void CappedTcpServer::incomingConnection(qintptr descriptor)
{
    auto *socket = new QTcpSocket(this);
    if (!socket->setSocketDescriptor(descriptor) ||
        (connectionCount() >= MaxConnections && !makeRoom())) {
        socket->abort();
        socket->deleteLater();
        return;
    }
    Connection &connection = m_connections[socket];
    connection.deadline = new QTimer(socket);
    connection.deadline->setSingleShot(true);
    connection.deadline->setInterval(m_requestTimeout);
    connect(connection.deadline, &QTimer::timeout, this, [this, socket] { drop(socket); });
    waitForRequest(connection);
    // Updates are small and wanted at once: no waiting to fill a segment.
    socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    connect(socket, &QObject::destroyed, this, [this, socket] { m_connections.erase(socket); });
    // Connected before the HTTP server's own reader, so this sees each chunk first. Only
    // small GET requests are served: the unanswered bytes on a connection stay small.
    connect(socket, &QTcpSocket::readyRead, this, [this, socket] {
        const auto it = m_connections.find(socket);
        if (it == m_connections.end())
            return;
        it->second.unanswered += socket->bytesAvailable();
        if (it->second.unanswered > MaxRequestBytes)
            drop(socket);
    });
    // An answer ends the request; the next one has its own time from here.
    connect(socket, &QTcpSocket::bytesWritten, this, [this, socket] {
        const auto it = m_connections.find(socket);
        if (it == m_connections.end())
            return;
        it->second.unanswered = 0;
        if (it->second.waitingSince != 0)
            waitForRequest(it->second);
    });
    // QTcpServer announces the connection itself once this returns.
    addPendingConnection(socket);
}

void CappedTcpServer::waitForRequest(Connection &connection)
{
    connection.waitingSince = ++m_waits;
    connection.deadline->start();
}

bool CappedTcpServer::makeRoom()
{
    auto longest = m_connections.end();
    for (auto it = m_connections.begin(); it != m_connections.end(); ++it) {
        const quint64 since = it->second.waitingSince;
        if (since != 0 && (longest == m_connections.end() || since < longest->second.waitingSince))
            longest = it;
    }
    if (longest == m_connections.end())
        return false;
    drop(longest->first);
    return true;
}

void CappedTcpServer::drop(QTcpSocket *socket)
{
    // Its place is free at once, not when the HTTP server gets round to deleting it.
    if (const auto it = m_connections.find(socket); it != m_connections.end()) {
        it->second.deadline->stop();
        m_connections.erase(it);
    }
    socket->abort();
}

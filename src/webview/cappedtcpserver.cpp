#include "cappedtcpserver.h"

#include <QHash>
#include <QHostAddress>
#include <QTcpSocket>
#include <QTimer>

#include <algorithm>

CappedTcpServer::CappedTcpServer(std::chrono::milliseconds requestTimeout, QObject *parent)
    : QTcpServer(parent), m_requestTimeout(requestTimeout)
{}

int CappedTcpServer::streamCount() const
{
    return int(std::count_if(m_connections.begin(), m_connections.end(),
                             [](const auto &entry) { return entry.second.streamingSince != 0; }));
}

void CappedTcpServer::setStreaming(QTcpSocket *socket)
{
    const auto it = m_connections.find(socket);
    if (it == m_connections.end() || it->second.streamingSince != 0)
        return;
    if (streamCount() >= MaxStreams)
        makeRoomForStream();
    it->second.waitingSince = 0;
    it->second.streamingSince = ++m_streams;
    it->second.deadline->stop();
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

void CappedTcpServer::makeRoomForStream()
{
    // One address with many pages gives way before an address with one page loses it.
    QHash<QHostAddress, int> streamsOf;
    for (const auto &[socket, connection] : m_connections) {
        if (connection.streamingSince != 0)
            ++streamsOf[socket->peerAddress()];
    }
    QHostAddress busiest;
    int most = 0;
    for (auto it = streamsOf.cbegin(); it != streamsOf.cend(); ++it) {
        if (it.value() > most) {
            busiest = it.key();
            most = it.value();
        }
    }
    QTcpSocket *oldest = nullptr;
    quint64 since = 0;
    for (const auto &[socket, connection] : m_connections) {
        if (connection.streamingSince != 0 && socket->peerAddress() == busiest &&
            (!oldest || connection.streamingSince < since)) {
            oldest = socket;
            since = connection.streamingSince;
        }
    }
    if (oldest)
        drop(oldest);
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

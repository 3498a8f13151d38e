#include "cappedtcpserver.h"

#include <QTcpSocket>

void CappedTcpServer::incomingConnection(qintptr descriptor)
{
    auto *socket = new QTcpSocket(this);
    if (!socket->setSocketDescriptor(descriptor) || m_connections >= MaxConnections) {
        socket->abort();
        socket->deleteLater();
        return;
    }
    ++m_connections;
    // Updates are small and wanted at once: no waiting to fill a segment.
    socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    connect(socket, &QObject::destroyed, this, [this] { --m_connections; });
    // Connected before the HTTP server's own reader, so this sees each chunk first. Only
    // small GET requests are served: the unanswered bytes on a connection stay small.
    auto unanswered = std::make_shared<qint64>(0);
    connect(socket, &QTcpSocket::readyRead, this, [socket, unanswered] {
        *unanswered += socket->bytesAvailable();
        if (*unanswered > MaxRequestBytes)
            socket->abort();
    });
    connect(socket, &QTcpSocket::bytesWritten, this, [unanswered] { *unanswered = 0; });
    // QTcpServer announces the connection itself once this returns.
    addPendingConnection(socket);
}

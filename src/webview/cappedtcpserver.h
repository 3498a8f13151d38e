#pragma once

#include <QTcpServer>

#include <chrono>
#include <map>

class QTimer;

// The listening socket of the web view. Qt's HTTP server neither caps connections nor
// request sizes nor waits, so this does: a connection beyond the cap is closed at once, one
// that sends more than a request's worth of bytes before it is answered is dropped, and so is
// one that has not sent a whole request within the request timeout of connecting or of its
// last answer. An event stream, once the server says it is one, waits for nothing.
class CappedTcpServer final : public QTcpServer
{
    Q_OBJECT

public:
    static constexpr int MaxConnections = 256;
    static constexpr qint64 MaxRequestBytes = 16 * 1024;
    static constexpr std::chrono::milliseconds RequestTimeout{5000};

    explicit CappedTcpServer(std::chrono::milliseconds requestTimeout = RequestTimeout,
                             QObject *parent = nullptr);

    int connectionCount() const { return int(m_connections.size()); }

    // The connection now streams updates: it is never dropped for time or to make room.
    void setStreaming(QTcpSocket *socket);

protected:
    void incomingConnection(qintptr descriptor) override;

private:
    struct Connection
    {
        qint64 unanswered = 0;    // bytes received since the last answer
        quint64 waitingSince = 0; // order in which connections began to wait; 0 when streaming
        QTimer *deadline = nullptr;
    };

    void waitForRequest(Connection &connection);
    // Makes room for a newcomer at the cap: the connection that has waited longest for its
    // request goes. False when every place holds a stream.
    bool makeRoom();
    void drop(QTcpSocket *socket);

    std::chrono::milliseconds m_requestTimeout;
    std::map<QTcpSocket *, Connection> m_connections;
    quint64 m_waits = 0;
};

#pragma once

#include <QTcpServer>

#include <chrono>
#include <map>

class QTimer;

// The listening socket of the web view. Qt's HTTP server neither caps connections nor
// request sizes nor waits, so this does: a connection beyond the cap is closed at once, one
// that sends more than a request's worth of bytes before it is answered is dropped, and so is
// one that has not sent a whole request within the request timeout of connecting or of its
// last answer. An event stream, once the server says it is one, waits for nothing; streams
// hold a share of the cap only, so that open pages never lock out a monitoring system's
// request or a new page.
class CappedTcpServer final : public QTcpServer
{
    Q_OBJECT

public:
    static constexpr int MaxConnections = 256;
    // The rest of the cap is kept for plain requests: at the cap one of them always waits
    // for its request, and gives way to a newcomer.
    static constexpr int MaxStreams = MaxConnections * 3 / 4;
    static constexpr qint64 MaxRequestBytes = 16 * 1024;
    static constexpr std::chrono::milliseconds RequestTimeout{5000};

    explicit CappedTcpServer(std::chrono::milliseconds requestTimeout = RequestTimeout,
                             QObject *parent = nullptr);

    int connectionCount() const { return int(m_connections.size()); }
    int streamCount() const;

    // The connection now streams updates: it is never dropped for time nor for a plain
    // request. When the streams' share is full, the oldest stream of the client address that
    // holds the most gives way to it; the page behind it reconnects by itself.
    void setStreaming(QTcpSocket *socket);

protected:
    void incomingConnection(qintptr descriptor) override;

private:
    struct Connection
    {
        qint64 unanswered = 0;      // bytes received since the last answer
        quint64 waitingSince = 0;   // order in which connections began to wait; 0 when streaming
        quint64 streamingSince = 0; // order in which streams began; 0 when not streaming
        QTimer *deadline = nullptr;
    };

    void waitForRequest(Connection &connection);
    // Makes room for a newcomer at the cap: the connection that has waited longest for its
    // request goes. False when every place holds a stream.
    bool makeRoom();
    void makeRoomForStream();
    void drop(QTcpSocket *socket);

    std::chrono::milliseconds m_requestTimeout;
    std::map<QTcpSocket *, Connection> m_connections;
    quint64 m_waits = 0;
    quint64 m_streams = 0;
};

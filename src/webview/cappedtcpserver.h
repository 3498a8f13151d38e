#pragma once

#include <QTcpServer>

// The listening socket of the web view. Qt's HTTP server neither caps connections nor
// request sizes, so this does: a connection beyond the cap is closed at once, and one that
// sends more than a request's worth of bytes before it is answered is dropped.
class CappedTcpServer final : public QTcpServer
{
    Q_OBJECT

public:
    static constexpr int MaxConnections = 256;
    static constexpr qint64 MaxRequestBytes = 16 * 1024;

    explicit CappedTcpServer(QObject *parent = nullptr) : QTcpServer(parent) {}

    int connectionCount() const { return m_connections; }

protected:
    void incomingConnection(qintptr descriptor) override;

private:
    int m_connections = 0;
};

#pragma once

#include "receiverframer.h"
#include "serialline.h"

#include <QObject>
#include <QSerialPort>
#include <QTimer>

#include <chrono>
#include <optional>

// The serial port the call-point receiver is wired to. Text is read as it arrives and handed
// on in whole messages. A port that fails while open (adapter unplugged) is closed, reported
// once, and reopened by itself when the device comes back.
class ReceiverPort : public QObject
{
    Q_OBJECT

public:
    enum class State { Closed, Open, Lost };

    struct Error
    {
        int number = 0;
        QString description;
    };

    static constexpr std::chrono::seconds ReopenInterval{3};

    explicit ReceiverPort(QObject *parent = nullptr);

    // (Re)opens the port on `line`; the error when it cannot be opened.
    std::optional<Error> TestAndOpenPort(const SerialLine &line);
    // Closes the port on purpose: it stays closed until opened again.
    void close();

    State state() const { return m_state; }
    bool isOpen() const { return m_state == State::Open; }
    const SerialLine &line() const { return m_line; }

    // The once-a-second poll: tells a closed port, and takes a complete message that has
    // come without its separator.
    void PollPort();

Q_SIGNALS:
    // Text as read from the port, separators included.
    void received(const QString &text);
    // Whole messages for the parser.
    void messagesArrived(const QString &text);
    void polledWhileClosed();
    void connectionLost(const ReceiverPort::Error &error);
    void connectionRestored();

private:
    std::optional<Error> openDevice();
    void readAvailable();
    void handleError(QSerialPort::SerialPortError error);
    void tryReopen();
    Error currentError() const;

    QSerialPort m_port;
    ReceiverFramer m_framer;
    QTimer m_reopenTimer;
    SerialLine m_line;
    State m_state = State::Closed;
};

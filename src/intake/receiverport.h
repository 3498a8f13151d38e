#pragma once

#include "base/runtimesettings.h"
#include "porterror.h"
#include "receiverframer.h"
#include "serialline.h"

#include <QObject>
#include <QSerialPort>
#include <QTimer>

#include <chrono>
#include <optional>

// The serial port the call-point receiver is wired to. Text is read as it arrives and handed
// on in whole messages. A port that fails while open (adapter unplugged), or that cannot be
// opened, is tried again until the device is there; only close() gives it up. An outage is
// reported once when it starts and once when it ends: a port that fails again soon after
// reopening is still the same outage.
class ReceiverPort : public QObject
{
    Q_OBJECT

public:
    enum class State { Closed, Open, Lost };

    using Error = PortError;

    static constexpr std::chrono::seconds ReopenInterval{3};
    // How long a reopened port must work before the outage counts as over.
    static constexpr std::chrono::seconds SettleTime{2};

    explicit ReceiverPort(QObject *parent = nullptr);

    // (Re)opens the port on `line`; the error when it cannot be opened, after which it is
    // tried again by itself.
    std::optional<Error> TestAndOpenPort(const SerialLine &line);
    // Closes the port on purpose: it stays closed until opened again. What the port has
    // delivered and not yet been read, a call pressed a moment before, is taken first.
    void close();

    State state() const { return m_state; }
    bool isOpen() const { return m_state == State::Open; }
    const SerialLine &line() const { return m_line; }

    // The once-a-second poll: tells a closed port, takes a complete message that has come
    // without its separator, and drops a fragment that waited too long for its rest.
    void PollPort();

Q_SIGNALS:
    // Text as read from the port, separators included.
    void received(const QString &text);
    // Whole messages for the parser.
    void messagesArrived(const QString &text);
    // A cut-off message or fragment that was let go.
    void fragmentDropped(const QString &text);
    void polledWhileClosed();
    void connectionLost(const ReceiverPort::Error &error);
    void connectionRestored();

private:
    std::optional<Error> openDevice();
    // Hands on the whole messages the port has delivered, without waiting for more.
    void takeDelivered();
    void readAvailable();
    void handleError(QSerialPort::SerialPortError error);
    void closeDevice();
    // The port is out of use until a reopen works; an outage starts unless one is on already.
    void lose(const Error &error, bool anotherDevice);
    void tryReopen();
    void settle();
    Error currentError() const;
    void handOn(const ReceiverFramer::Output &framed);

    QSerialPort m_port;
    ReceiverFramer m_framer{RuntimeSettings::PollInterval};
    QTimer m_reopenTimer;
    QTimer m_settleTimer;
    bool m_outage = false;
    SerialLine m_line;
    State m_state = State::Closed;
};

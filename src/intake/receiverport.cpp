/*
 * Owns a QSerialPort and feeds what it reads through a ReceiverFramer, then hands on whole
 * messages and dropped fragments as signals. A port that is lost or cannot be opened goes to Lost,
 * where the reopen timer retries every ReopenInterval. A reopen that works starts the single-shot
 * settle timer, and the outage counts as over only if the port is still open when that timer
 * fires. m_outage carries the outage across these steps, so connectionLost and connectionRestored
 * each come once per outage.
 */
#include "receiverport.h"

#include "porterror.h"

ReceiverPort::ReceiverPort(QObject *parent) : QObject(parent)
{
    m_reopenTimer.setInterval(ReopenInterval);
    m_settleTimer.setInterval(SettleTime);
    m_settleTimer.setSingleShot(true);
    connect(&m_port, &QSerialPort::readyRead, this, &ReceiverPort::readAvailable);
    connect(&m_port, &QSerialPort::errorOccurred, this, &ReceiverPort::handleError);
    connect(&m_reopenTimer, &QTimer::timeout, this, &ReceiverPort::tryReopen);
    connect(&m_settleTimer, &QTimer::timeout, this, &ReceiverPort::settle);
}

std::optional<ReceiverPort::Error> ReceiverPort::TestAndOpenPort(const SerialLine &line)
{
    // Both are read before closeDevice and the new line replace them: whether an outage was on,
    // and on which device.
    const bool outage = m_outage;
    const QString before = m_line.device;
    m_reopenTimer.stop();
    m_settleTimer.stop();
    closeDevice();
    m_line = line;
    auto error = openDevice();
    if (!error) {
        // Opened by hand during an outage: it is over.
        if (std::exchange(m_outage, false))
            Q_EMIT connectionRestored();
        return error;
    }
    // However it failed, the station keeps trying; another device is another outage.
    lose(*error, outage && before != line.device);
    return error;
}

void ReceiverPort::close()
{
    // This runs before the port closes, so bytes already delivered are handed on and not lost with
    // the port.
    takeDelivered();
    m_reopenTimer.stop();
    m_settleTimer.stop();
    m_outage = false;
    closeDevice();
}

void ReceiverPort::PollPort()
{
    if (!isOpen()) {
        Q_EMIT polledWhileClosed();
        return;
    }
    // New bytes are read first, so the framer's poll judges a fragment with its rest already
    // joined.
    readAvailable();
    handOn(m_framer.poll(std::chrono::steady_clock::now()));
}

void ReceiverPort::takeDelivered()
{
    if (!isOpen())
        return;
    // What the system holds for the port now, read without waiting: it comes by readyRead.
    m_port.waitForReadyRead(0);
    readAvailable();
    handOn(m_framer.poll(std::chrono::steady_clock::now()));
}

std::optional<ReceiverPort::Error> ReceiverPort::openDevice()
{
    m_port.setPortName(m_line.device);
    if (!m_port.open(QIODevice::ReadOnly))
        return currentError();
    const bool configured =
        m_port.setBaudRate(SerialLine::BaudRate) && m_port.setDataBits(SerialLine::DataBits) &&
        m_port.setParity(m_line.parity) && m_port.setStopBits(m_line.stopBits) &&
        m_port.setFlowControl(QSerialPort::NoFlowControl);
    // The error is built while the port is still open, and then the port is closed, so a failed
    // configuration leaves nothing open.
    if (!configured) {
        const Error error{int(m_port.error()),
                          QStringLiteral("%1 does not accept the line settings %2")
                              .arg(m_line.device, m_line.describe())};
        m_port.close();
        return error;
    }
    // A fresh framer, so nothing held from before the open joins the new text.
    m_framer.reset();
    m_state = State::Open;
    return std::nullopt;
}

void ReceiverPort::readAvailable()
{
    if (!isOpen() || m_port.bytesAvailable() <= 0)
        return;
    // Latin-1 turns every byte into exactly one character.
    const QString text = QString::fromLatin1(m_port.readAll());
    Q_EMIT received(text);
    handOn(m_framer.feed(text, std::chrono::steady_clock::now()));
}

void ReceiverPort::handOn(const ReceiverFramer::Output &framed)
{
    for (const QString &fragment : framed.dropped)
        Q_EMIT fragmentDropped(fragment);
    if (!framed.messages.isEmpty())
        Q_EMIT messagesArrived(framed.messages);
}

void ReceiverPort::handleError(QSerialPort::SerialPortError error)
{
    // Errors from a failed open come back through openDevice instead, and while the port is Lost,
    // repeated errors are ignored.
    if (!isPortLost(error) || m_state != State::Open)
        return;
    closeDevice();
    lose({int(error), describeLostPort(error)}, false);
}

void ReceiverPort::closeDevice()
{
    if (m_port.isOpen())
        m_port.close();
    m_framer.reset();
    m_state = State::Closed;
}

void ReceiverPort::lose(const Error &error, bool anotherDevice)
{
    m_state = State::Lost;
    // A reopen that is still settling can no longer end the outage.
    m_settleTimer.stop();
    m_reopenTimer.start();
    // Reported only when an outage starts, or when it moves to another device.
    if (!std::exchange(m_outage, true) || anotherDevice)
        Q_EMIT connectionLost(error);
}

void ReceiverPort::tryReopen()
{
    // A failed reopen leaves the timer running and reports nothing more.
    if (m_state != State::Lost || openDevice().has_value())
        return;
    m_reopenTimer.stop();
    // The outage ends only if the port still works after SettleTime; if it fails sooner, lose
    // stops this timer.
    m_settleTimer.start();
}

void ReceiverPort::settle()
{
    // Nothing is reported when no outage is on, for example when TestAndOpenPort has already ended
    // it.
    if (m_state != State::Open || !std::exchange(m_outage, false))
        return;
    Q_EMIT connectionRestored();
}

ReceiverPort::Error ReceiverPort::currentError() const
{
    return {int(m_port.error()), describePortError(m_port.error(), m_port.errorString())};
}

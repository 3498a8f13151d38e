/*
 * Opens one output for the simulator, either a pseudo-terminal it creates or a serial device at
 * 4800 baud with eight data bits, and writes each message to it. A message that is written is
 * reported through sent(). The first write or port error goes through fail(), which closes the
 * line, emits failed() once and makes every later send() return at once. On a pseudo-terminal with
 * no room, messages are dropped rather than written. Until one of the open functions succeeds,
 * send() writes nothing.
 */
#include "outputline.h"

#include "pseudoterminal.h"

#include <poll.h>

OutputLine::OutputLine(QObject *parent) : QObject(parent) {}

OutputLine::~OutputLine() = default;

bool OutputLine::openPseudoTerminal()
{
    auto pty = std::make_unique<PseudoTerminal>();
    if (!pty->isValid()) {
        // qt_error_string with no argument describes the last system error.
        m_error = QStringLiteral("cannot open a pseudo-terminal: %1").arg(qt_error_string());
        return false;
    }
    m_path = pty->slavePath();
    m_pty = std::move(pty);
    return true;
}

bool OutputLine::openDevice(const QString &path, QSerialPort::Parity parity,
                            QSerialPort::StopBits stopBits)
{
    auto port = std::make_unique<QSerialPort>(path);
    // The chain stops at the first step that fails, and errorString then tells which one failed.
    // The port is opened write-only because this class only ever writes to it.
    const bool ready = port->open(QIODevice::WriteOnly) && port->setBaudRate(BaudRate) &&
                       port->setDataBits(QSerialPort::Data8) && port->setParity(parity) &&
                       port->setStopBits(stopBits) &&
                       port->setFlowControl(QSerialPort::NoFlowControl);
    if (!ready) {
        m_error = QStringLiteral("cannot open %1: %2").arg(path, port->errorString());
        return false;
    }
    connect(port.get(), &QSerialPort::errorOccurred, this,
            [this](QSerialPort::SerialPortError error) {
                // NoError is ignored, so only a real error closes the line.
                if (error != QSerialPort::NoError)
                    fail(m_port->errorString());
            });
    m_path = path;
    m_port = std::move(port);
    return true;
}

QString OutputLine::description() const
{
    if (!m_port)
        return m_path;
    const char parity = m_port->parity() == QSerialPort::EvenParity  ? 'E'
                        : m_port->parity() == QSerialPort::OddParity ? 'O'
                                                                     : 'N';
    return QStringLiteral("%1 (%2 baud, 8%3%4)")
        .arg(m_path)
        .arg(BaudRate)
        .arg(parity)
        .arg(int(m_port->stopBits()));
}

void OutputLine::send(const QByteArray &message)
{
    if (m_failed)
        return;
    if (m_port) {
        // A write that takes fewer bytes than the message counts as a failure of the whole line.
        if (m_port->write(message) != message.size())
            fail(m_port->errorString());
        else
            Q_EMIT sent(message);
    } else if (m_pty) {
        // With nobody reading, the pseudo-terminal fills up and a write would block for good.
        if (!pseudoTerminalHasRoom()) {
            // Warns once when dropping begins. The next message that fits clears m_dropping, so a
            // later stretch of dropping warns again.
            if (!m_dropping)
                qWarning("Nobody is reading %s; dropping messages", qPrintable(m_path));
            m_dropping = true;
            return;
        }
        m_dropping = false;
        if (m_pty->write(message))
            Q_EMIT sent(message);
        else
            fail(qt_error_string());
    }
}

void OutputLine::fail(const QString &reason)
{
    if (m_failed)
        return;
    m_failed = true;
    if (m_port)
        m_port->close();
    if (m_pty)
        m_pty->closeMaster();
    Q_EMIT failed(QStringLiteral("%1: %2").arg(m_path, reason));
}

// The pseudo-terminal stops reporting room well before it is full, so a short message that
// fits by this test is written whole at once.
bool OutputLine::pseudoTerminalHasRoom() const
{
    // A zero timeout makes poll only look, so send never waits here.
    pollfd line{m_pty->masterFd(), POLLOUT, 0};
    return ::poll(&line, 1, 0) == 1 && (line.revents & POLLOUT);
}

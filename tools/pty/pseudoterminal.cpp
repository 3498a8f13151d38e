/*
 * Opens a pseudo-terminal pair in raw mode and moves bytes through the master, which is
 * non-blocking. The slave descriptor stays open here, so its path stays usable and its count of
 * pending bytes can be read. closeMaster may be called early; the destructor closes whatever is
 * still open.
 */
#include "pseudoterminal.h"

#include <cerrno>
#include <fcntl.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

PseudoTerminal::PseudoTerminal()
{
    char name[256] = {};
    if (openpty(&m_master, &m_slave, name, nullptr, nullptr) != 0) {
        // Both descriptors become -1, so isValid is false and write and readAvailable do nothing.
        m_master = m_slave = -1;
        return;
    }
    // Raw bytes both ways: no echo, no line editing, no CR/LF translation.
    termios raw{};
    if (tcgetattr(m_slave, &raw) == 0) {
        cfmakeraw(&raw);
        tcsetattr(m_slave, TCSANOW, &raw);
    }
    // Non-blocking, so readAvailable stops at an empty buffer instead of waiting, and write
    // retries.
    fcntl(m_master, F_SETFL, fcntl(m_master, F_GETFL) | O_NONBLOCK);
    m_slavePath = QString::fromLocal8Bit(name);
}

PseudoTerminal::~PseudoTerminal()
{
    closeMaster();
    if (m_slave >= 0)
        ::close(m_slave);
}

bool PseudoTerminal::write(const QByteArray &bytes)
{
    qsizetype done = 0;
    while (done < bytes.size() && m_master >= 0) {
        const ssize_t n = ::write(m_master, bytes.constData() + done, size_t(bytes.size() - done));
        if (n > 0) {
            done += n;
        } else if (n < 0 && errno != EAGAIN && errno != EINTR) {
            return false;
        } else if (n < 0 && errno == EAGAIN) {
            // The pty buffer is full: waits 1 ms and tries again, so write blocks until the other
            // side reads.
            usleep(1000);
        }
    }
    // If the master is closed partway, done stays short and the result is false.
    return done == bytes.size();
}

qsizetype PseudoTerminal::unread() const
{
    int count = 0;
    return m_slave >= 0 && ::ioctl(m_slave, FIONREAD, &count) == 0 ? count : 0;
}

QByteArray PseudoTerminal::readAvailable()
{
    QByteArray result;
    char buffer[4096];
    while (m_master >= 0) {
        const ssize_t n = ::read(m_master, buffer, sizeof buffer);
        if (n <= 0)
            break;
        result.append(buffer, n);
    }
    return result;
}

void PseudoTerminal::closeMaster()
{
    if (m_master >= 0)
        ::close(m_master);
    m_master = -1;
}

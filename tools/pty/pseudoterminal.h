#pragma once

#include <QByteArray>
#include <QString>

// A pseudo-terminal pair standing in for a serial line: the program under test opens the
// slave by its path, and the owner of this object writes to (or reads from) the master.
class PseudoTerminal
{
public:
    PseudoTerminal();
    ~PseudoTerminal();
    PseudoTerminal(const PseudoTerminal &) = delete;
    PseudoTerminal &operator=(const PseudoTerminal &) = delete;

    bool isValid() const { return m_master >= 0; }
    // The device path to open as a serial port, for example /dev/pts/3.
    QString slavePath() const { return m_slavePath; }
    int masterFd() const { return m_master; }

    // Writes all of `bytes` to the master; false on a write error.
    bool write(const QByteArray &bytes);
    // How many bytes written to the master wait at the slave side, not read yet.
    qsizetype unread() const;
    // Reads what the slave side has sent so far, without waiting.
    QByteArray readAvailable();
    // Closes the master, as when the adapter is unplugged.
    void closeMaster();

private:
    int m_master = -1;
    int m_slave = -1;
    QString m_slavePath;
};

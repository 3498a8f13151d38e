#pragma once

#include <QObject>
#include <QSerialPort>

#include <memory>

class PseudoTerminal;

// Where the messages go: a pseudo-terminal of our own that the station opens by its path,
// or a real serial device.
class OutputLine : public QObject
{
    Q_OBJECT

public:
    static constexpr qint32 BaudRate = 4800;

    explicit OutputLine(QObject *parent = nullptr);
    ~OutputLine() override;

    bool openPseudoTerminal();
    bool openDevice(const QString &path, QSerialPort::Parity parity,
                    QSerialPort::StopBits stopBits);
    // For the user: the path to open, and for a device how the line is framed.
    QString description() const;
    QString errorString() const { return m_error; }

    void send(const QByteArray &message);

Q_SIGNALS:
    void sent(const QByteArray &message);
    // The line broke; nothing more is sent.
    void failed(const QString &reason);

private:
    void fail(const QString &reason);
    bool pseudoTerminalHasRoom() const;

    std::unique_ptr<PseudoTerminal> m_pty;
    std::unique_ptr<QSerialPort> m_port;
    QString m_path;
    QString m_error;
    bool m_dropping = false;
    bool m_failed = false;
};

#pragma once

#include "intake/porterror.h"
#include "uploadoutcome.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QSerialPort>
#include <QTimer>

#include <chrono>
#include <optional>

// The zone display's serial port. A table goes out one character at a time with the pause the
// display needs before each, paced by a timer, so the station goes on working meanwhile.
class DisplayWriter : public QObject
{
    Q_OBJECT

public:
    static constexpr qint32 BaudRate = 9600;

    using Error = PortError;

    explicit DisplayWriter(QObject *parent = nullptr);

    // Opens `device` at 9600 baud, no parity, 8 data bits, 1 stop bit, closing it first when
    // open. It stays open after a table has gone out.
    std::optional<Error> open(const QString &device);
    // Gives the port up, as when it is the receiver's and the receiver wants it back.
    void close();
    bool isOpen() const { return m_port.isOpen(); }
    QString device() const { return m_port.portName(); }
    bool isRunning() const { return m_running; }

    // Sends the preamble, pauses, sends `opening`, then the records in order; `pause` comes
    // before every character. A dry run writes nothing and skips the per-character pauses.
    void start(const QByteArray &opening, const QList<QByteArray> &records,
               std::chrono::milliseconds pause, bool dryRun);
    // Stops before the next record.
    void cancel();

Q_SIGNALS:
    // Record `number` (from 1) is about to go out.
    void recordStarting(int number);
    void finished(const UploadOutcome &outcome);

private:
    static constexpr int FirstRecordPart = 2;

    void sendNext();
    void scheduleNext(bool partDone);
    void onBytesWritten();
    void onError(QSerialPort::SerialPortError error);
    void end(UploadOutcome::Result result);
    void fail(const QString &reason);
    void emitOutcome(UploadOutcome::Result result, const QString &reason = QString());
    int recordsSent() const;

    QSerialPort m_port;
    QTimer m_timer;
    QList<QByteArray> m_parts;
    qsizetype m_part = 0;
    qsizetype m_offset = 0;
    qint64 m_handed = 0; // bytes the port has taken
    std::chrono::milliseconds m_pause{0};
    bool m_dryRun = false;
    bool m_running = false;
    bool m_cancelRequested = false;
    std::optional<UploadOutcome::Result> m_draining; // all handed over; waiting for the port
};

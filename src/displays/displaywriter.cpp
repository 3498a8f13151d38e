/*
 * Drives a byte-paced upload to a serial display. start lays the preamble, the opening and the
 * records out as one list of parts. The single-shot timer then calls sendNext, which writes one
 * byte, or a whole part when there is no pause, and lets scheduleNext arm the next delay or end
 * the run. end waits through bytesWritten for the port to empty. The m_running check in
 * emitOutcome lets only the first completion, failure or lost port be reported.
 */
#include "displaywriter.h"

#include "intake/porterror.h"
#include "zonedisplayformat.h"

DisplayWriter::DisplayWriter(QObject *parent) : QObject(parent)
{
    // Single-shot, so the next step is armed only after the current one has written. The precise
    // timer keeps short pauses close to their length.
    m_timer.setSingleShot(true);
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &DisplayWriter::sendNext);
    connect(&m_port, &QSerialPort::bytesWritten, this, &DisplayWriter::onBytesWritten);
    connect(&m_port, &QSerialPort::errorOccurred, this, &DisplayWriter::onError);
}

std::optional<DisplayWriter::Error> DisplayWriter::open(const QString &device)
{
    if (m_port.isOpen())
        m_port.close();
    m_port.setPortName(device);
    if (!m_port.open(QIODevice::WriteOnly))
        return Error{int(m_port.error()), describePortError(m_port.error(), m_port.errorString())};
    const bool configured =
        m_port.setBaudRate(BaudRate) && m_port.setParity(QSerialPort::NoParity) &&
        m_port.setDataBits(QSerialPort::Data8) && m_port.setStopBits(QSerialPort::OneStop);
    if (!configured) {
        // The error is built before close(), from the port state the failing setter left.
        const Error error{int(m_port.error()),
                          tr("%1 does not accept the line settings 9600,n,8,1").arg(device)};
        m_port.close();
        return error;
    }
    return std::nullopt;
}

void DisplayWriter::close()
{
    if (m_port.isOpen())
        m_port.close();
}

void DisplayWriter::start(const QByteArray &opening, const QList<QByteArray> &records,
                          std::chrono::milliseconds pause, bool dryRun)
{
    // Parts 0 and 1 are the preamble and the opening, so record k sits at part k+1. With no
    // records, the run ends as soon as the opening is out.
    m_parts = QList<QByteArray>{ZoneDisplay::preamble(), opening} + records;
    m_part = 0;
    m_offset = 0;
    m_handed = 0;
    // A negative pause counts as none, which sends each part whole.
    m_pause = std::max(pause, std::chrono::milliseconds(0));
    m_dryRun = dryRun;
    m_running = true;
    m_cancelRequested = false;
    m_draining.reset();
    // Outside a dry run, even the first byte waits one pause.
    m_timer.start(m_dryRun ? std::chrono::milliseconds(0) : m_pause);
}

void DisplayWriter::cancel()
{
    // After an outcome, cancel does nothing. While draining, it reports the pending result, such
    // as Completed, at once. Otherwise the flag is read only when the next record begins, so a
    // record already started finishes.
    if (!m_running)
        return;
    // Bytes that will not leave the port need not hold the upload up any longer.
    if (m_draining)
        emitOutcome(*m_draining);
    else
        m_cancelRequested = true;
}

void DisplayWriter::sendNext()
{
    const QByteArray &part = m_parts.at(m_part);
    // Cancellation and numbering happen only on a record's first byte: part 2 reports record 1,
    // part 3 reports record 2.
    if (m_part >= FirstRecordPart && m_offset == 0) {
        if (m_cancelRequested)
            return end(UploadOutcome::Result::Cancelled);
        Q_EMIT recordStarting(int(m_part - FirstRecordPart + 1));
    }
    if (m_dryRun) {
        m_offset = part.size();
    } else {
        if (!m_port.isOpen())
            return fail(tr("the display port is not open"));
        // Without a pause a record goes out whole; the event loop still turns between records.
        const qsizetype count = m_pause.count() > 0 ? 1 : part.size() - m_offset;
        // A short write counts as a failure. For example, with a 5 ms pause, a 40-byte record
        // takes 40 timer steps, about 200 ms.
        if (m_port.write(part.constData() + m_offset, count) != count)
            return fail(m_port.errorString());
        m_offset += count;
        m_handed += count;
        // Out now rather than at the next turn of the event loop, so the pause stays even.
        m_port.flush();
        // onError may run during flush() and end the run; if so, the outcome has already been
        // emitted.
        if (!m_running)
            return; // the line failed as the bytes went out
    }
    scheduleNext(m_offset >= part.size());
}

void DisplayWriter::scheduleNext(bool partDone)
{
    std::chrono::milliseconds delay = m_dryRun ? std::chrono::milliseconds(0) : m_pause;
    if (partDone) {
        // The extra PreamblePause follows the preamble even in a dry run, where the delay is
        // otherwise zero.
        if (m_part == 0)
            delay += ZoneDisplay::PreamblePause;
        ++m_part;
        m_offset = 0;
        // Reaching the end of the list means the last record is fully handed over.
        if (m_part == m_parts.size())
            return end(UploadOutcome::Result::Completed);
    }
    m_timer.start(delay);
}

void DisplayWriter::onBytesWritten()
{
    if (m_draining && m_port.bytesToWrite() == 0)
        emitOutcome(*m_draining);
}

void DisplayWriter::onError(QSerialPort::SerialPortError error)
{
    // Only errors that isPortLost accepts end the run and close the port. Others are ignored here.
    const bool lost = isPortLost(error);
    if (lost && m_running)
        fail(m_port.errorString());
    if (lost && m_port.isOpen())
        m_port.close();
}

void DisplayWriter::end(UploadOutcome::Result result)
{
    m_timer.stop();
    // A dry run has written nothing, so there is nothing to wait for.
    if (m_dryRun || m_port.bytesToWrite() == 0)
        return emitOutcome(result);
    // The result is held until bytesWritten finds the buffer empty or cancel() cuts the wait
    // short.
    m_draining = result;
}

void DisplayWriter::fail(const QString &reason)
{
    emitOutcome(UploadOutcome::Result::Failed, reason);
}

void DisplayWriter::emitOutcome(UploadOutcome::Result result, const QString &reason)
{
    // A failed write may also be reported by the port's error signal: one outcome only.
    if (!m_running)
        return;
    m_timer.stop();
    // This is cleared before finished is emitted, so a handler sees the writer idle and may start
    // another upload.
    m_running = false;
    m_draining.reset();
    Q_EMIT finished(
        {result, recordsSent(), int(m_parts.size() - FirstRecordPart), reason, m_dryRun});
}

int DisplayWriter::recordsSent() const
{
    // A dry run counts the parts passed. For example, a cancel as record 4 begins (part 5) gives
    // 3.
    if (m_dryRun)
        return int(qMax<qsizetype>(0, m_part - FirstRecordPart));
    // What the port still holds has not reached the line.
    const qint64 delivered = m_handed - (m_port.isOpen() ? m_port.bytesToWrite() : 0);
    // The preamble and opening bytes come first on the line and are not records.
    const qint64 opening = m_parts.at(0).size() + m_parts.at(1).size();
    // Integer division counts whole records only, so a record partly out is not counted.
    return int(qMax<qint64>(0, delivered - opening) / ZoneDisplay::RecordLength);
}

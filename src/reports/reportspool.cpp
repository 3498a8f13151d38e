/*
 * Spools a report's rows into a temporary file through a QDataStream, keeping only the columns the
 * layout uses and gathering distinct counts and sums on the way. One thread writes through fill,
 * or through append, publish and finish. publish flushes the file and only then, under the mutex,
 * raises the published row count and wakes waiters, so wait and waitForEnd only report rows
 * already written. Each Cursor opens the same file by name and reads from offsets it is given.
 * Totals are served only once the spool has finished.
 */
#include "reportspool.h"

#include "reportquery.h"

#include <QMutexLocker>

namespace {

// Rows a reader sees at a time: few enough that the first page shows at once.
constexpr qint64 PublishEvery = 256;
// How long a wait for the end lasts before it looks whether to go on.
constexpr int WaitMs = 100;

// Whole values print without a decimal point: 42.0 gives "42" and 2.5 gives "2.5".
QString number(double value)
{
    return value == double(qint64(value)) ? QString::number(qint64(value)) : QString::number(value);
}

// Values told apart as the statistics group call point names: regardless of ASCII case only.
QString folded(QString value)
{
    // "Ward A" and "ward a" count once, but "É" and "é" count as two values.
    for (QChar &character : value) {
        if (character.unicode() < 128)
            character = character.toLower();
    }
    return value;
}

bool totalled(ReportControl::Kind kind)
{
    return kind == ReportControl::Kind::DistinctCount || kind == ReportControl::Kind::Sum;
}

} // namespace

// Kept columns follow the reader's order, not the layout's. The bare map subscripts below create
// empty totals for each DistinctCount or Sum control whose column is kept, so append and total can
// find them. A total on a column that is not kept reports 0.
ReportSpool::ReportSpool(const ReportLayout &layout, const QStringList &columns)
{
    QStringList used;
    for (const ReportColumn &column : layout.columns)
        used.append(column.column);
    for (const ReportSection &section : layout.sections) {
        for (const ReportControl &control : section.controls) {
            if (control.kind == ReportControl::Kind::Field || totalled(control.kind))
                used.append(control.text);
        }
    }
    for (qsizetype i = 0; i < columns.size(); ++i) {
        if (used.contains(columns[i])) {
            m_columns.append(columns[i]);
            m_sources.push_back(int(i));
        }
    }
    for (const ReportSection &section : layout.sections) {
        for (const ReportControl &control : section.controls) {
            const int index = column(control.text);
            if (control.kind == ReportControl::Kind::DistinctCount && index >= 0)
                m_distinct[index];
            else if (control.kind == ReportControl::Kind::Sum && index >= 0)
                m_sums[index];
        }
    }
    if (m_file.open())
        m_out.setDevice(&m_file);
    else
        m_state.error = m_file.errorString();
}

// The reader's rows are published every PublishEvery appends (at 256, 512 and so on) and finish
// publishes the rest. Cancellation is checked before each read.
void ReportSpool::fill(ReportRowReader &reader)
{
    QVariantList row;
    while (!m_cancelled && reader.next(row)) {
        append(row);
        if (m_appended % PublishEvery == 0)
            publish();
    }
    finish(reader.error());
}

// Totals are gathered from the kept row, whose indices match m_columns. A value that is not a
// number adds 0 to a sum.
void ReportSpool::append(const QVariantList &row)
{
    QVariantList kept;
    kept.reserve(qsizetype(m_sources.size()));
    for (const int source : m_sources)
        kept.append(row.value(source));
    m_out << kept;
    for (auto &[index, values] : m_distinct)
        values.insert(folded(kept[index].toString()));
    for (auto &[index, sum] : m_sums)
        sum += kept[index].toDouble();
    ++m_appended;
}

// The flush happens before the mutex is taken, which keeps file work outside the lock. Once an
// error is recorded, the published count stops growing.
void ReportSpool::publish()
{
    const bool written = m_file.flush() && m_out.status() == QDataStream::Ok;
    const QMutexLocker lock(&m_mutex);
    if (!written && m_state.error.isEmpty())
        m_state.error = m_file.errorString();
    if (m_state.error.isEmpty())
        m_state.rows = m_appended;
    m_grown.wakeAll();
}

// The reader's error counts only when nothing failed earlier, and a cancel replaces it with
// "cancelled".
void ReportSpool::finish(const QString &error)
{
    publish();
    const QMutexLocker lock(&m_mutex);
    if (m_state.error.isEmpty())
        m_state.error = m_cancelled ? QStringLiteral("cancelled") : error;
    m_state.finished = true;
    m_grown.wakeAll();
}

// Taking the mutex before waking means a waiter that found m_cancelled false under the lock is
// already waiting, so it cannot miss this wake.
void ReportSpool::cancel()
{
    m_cancelled = true;
    const QMutexLocker lock(&m_mutex);
    m_grown.wakeAll();
}

ReportSpool::State ReportSpool::state() const
{
    const QMutexLocker lock(&m_mutex);
    return m_state;
}

// Waits at most once, and an early wake returns early too, so callers loop, as waitForEnd does.
ReportSpool::State ReportSpool::wait(qint64 rows, int ms) const
{
    QMutexLocker lock(&m_mutex);
    if (m_state.rows <= rows && !m_state.finished && !m_cancelled)
        m_grown.wait(&m_mutex, QDeadlineTimer(ms));
    return m_state;
}

// Without `going`, waits until the end or a cancel. With it, stops between waits of WaitMs as soon
// as it returns false.
bool ReportSpool::waitForEnd(const std::function<bool()> &going) const
{
    State now = state();
    while (!now.finished && !m_cancelled && (!going || going()))
        now = wait(now.rows, WaitMs);
    return now.finished && now.error.isEmpty();
}

// Count is the published row count, read under the same lock as the finished flag.
QString ReportSpool::total(const ReportControl &control) const
{
    const QMutexLocker lock(&m_mutex);
    if (!m_state.finished)
        return {}; // the writer is still adding to them
    const int index = column(control.text);
    switch (control.kind) {
    case ReportControl::Kind::Count:
        return QString::number(m_state.rows);
    case ReportControl::Kind::DistinctCount:
        return QString::number(index < 0 ? 0 : m_distinct.at(index).size());
    case ReportControl::Kind::Sum:
        return number(index < 0 ? 0 : m_sums.at(index));
    default:
        return {};
    }
}

// Each cursor has its own file handle and stream, so readers move independently of one another and
// of the writer.
ReportSpool::Cursor::Cursor(const ReportSpool &spool) : m_file(spool.m_file.fileName())
{
    if (m_file.open(QIODevice::ReadOnly))
        m_stream.setDevice(&m_file);
}

// Resetting the status lets a stream that hit the end of the published rows read again.
bool ReportSpool::Cursor::seek(qint64 offset)
{
    m_stream.resetStatus();
    return m_file.seek(offset);
}

// False at the end of the data or on a partial row, until seek resets the stream.
bool ReportSpool::Cursor::next(QVariantList &row)
{
    m_stream >> row;
    return m_stream.status() == QDataStream::Ok;
}

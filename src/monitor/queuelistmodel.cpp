/*
 * Keeps one table row per call of a single queue, mirroring StationState through its add, end,
 * leave and remove signals. Each row caches the call's start and end as epoch seconds. The running
 * length and the waiting colour are both measured against m_now, a snapshot of the clock taken on
 * each insert and refresh. Removal comes in two signals: callLeaving opens it and callRemoved
 * closes it, and they must arrive in that order for the same index. Between them, the queue and
 * m_rows can differ by one, so data checks a row against both.
 */
#include "queuelistmodel.h"

#include "base/clock.h"
#include "callformat.h"
#include "station/stationstate.h"
#include "store/storedtime.h"

QueueListModel::QueueListModel(const StationState &calls, CallPointCodeType queueType,
                               const Clock &clock, QObject *parent)
    : QAbstractTableModel(parent), m_calls(calls), m_queueType(queueType), m_clock(clock)
{
    // The clock is read before the rows are built, so rows present at construction have lengths
    // measured from now, not from zero.
    takeTime();
    for (int i = 0; i < calls.count(queueType); ++i)
        m_rows.push_back(timesOf(i));
    connect(&calls, &StationState::callAdded, this, &QueueListModel::onCallAdded);
    connect(&calls, &StationState::callEnded, this, &QueueListModel::onCallEnded);
    connect(&calls, &StationState::callLeaving, this, &QueueListModel::onCallLeaving);
    connect(&calls, &StationState::callRemoved, this, &QueueListModel::onCallRemoved);
}

int QueueListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int QueueListModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant QueueListModel::data(const QModelIndex &index, int role) const
{
    // During a removal the queue may already be one shorter than m_rows; a row beyond either one
    // gives no data.
    if (!index.isValid() || index.row() >= rowCount() || index.row() >= m_calls.count(m_queueType))
        return {};
    const int row = index.row();
    switch (role) {
    case Qt::DisplayRole: {
        const LiveCall &call = m_calls.call(m_queueType, row);
        switch (index.column()) {
        case CallPointColumn:
            return call.name;
        case CallStartColumn:
            return CallFormat::callStart(call.start);
        case CallLengthColumn: {
            const RowTimes &times = m_rows[size_t(row)];
            // An open call runs to m_now: if it started at 1000 and m_now is 1075, the cell shows
            // 75 seconds, "01:15".
            return CallFormat::FormatCallLength(times.end.value_or(m_now) - times.start);
        }
        }
        return {};
    }
    case Qt::ForegroundRole:
        switch (state(row)) {
        case WaitingState::Finished:
            return FinishedText;
        case WaitingState::Reminder:
            return ReminderText;
        case WaitingState::Escalated:
            return EscalatedText;
        default:
            return {};
        }
    case Qt::BackgroundRole:
        switch (state(row)) {
        case WaitingState::Reminder:
            return ReminderBackground;
        case WaitingState::Escalated:
            return EscalatedBackground;
        default:
            return {};
        }
    }
    return {};
}

QVariant QueueListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    switch (section) {
    case CallPointColumn:
        return tr("Call Point");
    case CallStartColumn:
        return tr("Call Start");
    case CallLengthColumn:
        return tr("Call Length");
    }
    return {};
}

WaitingState QueueListModel::state(int row) const
{
    // A finished call is shown in green whatever its wait; only an open call is checked against
    // the queue's thresholds.
    const RowTimes &times = m_rows.at(size_t(row));
    if (times.end)
        return WaitingState::Finished;
    return WaitingThresholds::forQueue(m_calls.settings(), m_queueType)
        .stateAfter(m_now - times.start);
}

void QueueListModel::refreshRows(int first, int last)
{
    takeTime();
    // Clamping lets a view pass any range: with three rows, -1 to 10 refreshes rows 0 to 2, and an
    // empty model emits nothing.
    first = qMax(first, 0);
    last = qMin(last, rowCount() - 1);
    if (first <= last)
        Q_EMIT dataChanged(index(first, 0), index(last, ColumnCount - 1),
                           {Qt::DisplayRole, Qt::ForegroundRole, Qt::BackgroundRole});
}

QueueListModel::RowTimes QueueListModel::timesOf(qint32 index) const
{
    const LiveCall &call = m_calls.call(m_queueType, index);
    RowTimes times{call.start.toSecsSinceEpoch(), std::nullopt};
    if (call.end)
        times.end = call.end->toSecsSinceEpoch();
    return times;
}

void QueueListModel::takeTime()
{
    // Truncating to whole seconds keeps the lengths in step with the stored, second-precision
    // start times.
    m_now = StoredTime::toSecond(m_clock.now()).toSecsSinceEpoch();
}

void QueueListModel::onCallAdded(CallPointCodeType type, qint32 index)
{
    if (type != m_queueType)
        return;
    // The clock is read first so the new row and the rows already shown share one time.
    takeTime();
    beginInsertRows({}, index, index);
    // The station's index is used as the row, so both lists keep the same order.
    m_rows.insert(m_rows.begin() + index, timesOf(index));
    endInsertRows();
}

void QueueListModel::onCallEnded(CallPointCodeType type, qint32 index)
{
    if (type != m_queueType)
        return;
    m_rows[size_t(index)] = timesOf(index);
    // refreshRows also reads the clock, so the other rows are not repainted.
    refreshRows(index, index);
}

void QueueListModel::onCallLeaving(CallPointCodeType type, qint32 index)
{
    if (type == m_queueType)
        beginRemoveRows({}, index, index);
}

void QueueListModel::onCallRemoved(CallPointCodeType type, qint32 index)
{
    if (type != m_queueType)
        return;
    // The row is erased before endRemoveRows, so the views find the new count when they are told
    // the removal is over.
    m_rows.erase(m_rows.begin() + index);
    endRemoveRows();
}

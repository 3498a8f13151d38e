#include "queuelistmodel.h"

#include "callformat.h"
#include "intake/clsqueueitems.h"
#include "station/clock.h"
#include "store/storedtime.h"

QueueListModel::QueueListModel(const clsQueueItems &queue, int queueType,
                               const RuntimeSettings &settings, const Clock &clock, QObject *parent)
    : QAbstractTableModel(parent), m_queue(queue), m_queueType(queueType), m_settings(settings),
      m_clock(clock), m_now(StoredTime::toSecond(clock.now())), m_rows(queue.Count(queueType))
{
    connect(&queue, &clsQueueItems::CallAdded, this, &QueueListModel::onCallAdded);
    connect(&queue, &clsQueueItems::CallEnded, this, &QueueListModel::onCallEnded);
    connect(&queue, &clsQueueItems::CallLeaving, this, &QueueListModel::onCallLeaving);
    connect(&queue, &clsQueueItems::CallRemoved, this, &QueueListModel::onCallRemoved);
}

int QueueListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_rows;
}

int QueueListModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant QueueListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_queue.Count(m_queueType))
        return {};
    const clsQueueItem &call = m_queue.Items(m_queueType, index.row());
    switch (role) {
    case Qt::DisplayRole:
        switch (index.column()) {
        case CallPointColumn:
            return call.CallPointDisplay.isEmpty() ? call.CallPoint : call.CallPointDisplay;
        case CallStartColumn:
            return CallFormat::callStart(call.CallStart);
        case CallLengthColumn:
            return CallFormat::FormatCallLength(CallFormat::callLengthSeconds(call, m_now));
        }
        return {};
    case Qt::ForegroundRole:
        switch (state(index.row())) {
        case WaitingState::Finished:
            return FinishedText;
        case WaitingState::Escalated:
            return EscalatedText;
        default:
            return {};
        }
    case Qt::BackgroundRole:
        switch (state(index.row())) {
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
    return waitingState(m_queue.Items(m_queueType, row),
                        WaitingThresholds::forQueue(m_settings, m_queueType), m_now);
}

void QueueListModel::refreshRows(int first, int last)
{
    m_now = StoredTime::toSecond(m_clock.now());
    first = qMax(first, 0);
    last = qMin(last, m_rows - 1);
    if (first <= last)
        Q_EMIT dataChanged(index(first, 0), index(last, ColumnCount - 1),
                           {Qt::DisplayRole, Qt::ForegroundRole, Qt::BackgroundRole});
}

void QueueListModel::onCallAdded(int type, qint32 index)
{
    if (type != m_queueType)
        return;
    m_now = StoredTime::toSecond(m_clock.now());
    beginInsertRows({}, index, index);
    ++m_rows;
    endInsertRows();
}

void QueueListModel::onCallEnded(int type, qint32 index)
{
    if (type == m_queueType)
        refreshRows(index, index);
}

void QueueListModel::onCallLeaving(int type, qint32 index)
{
    if (type == m_queueType)
        beginRemoveRows({}, index, index);
}

void QueueListModel::onCallRemoved(int type, qint32 index)
{
    if (type != m_queueType)
        return;
    Q_UNUSED(index)
    --m_rows;
    endRemoveRows();
}

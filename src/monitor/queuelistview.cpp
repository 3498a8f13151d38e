#include "queuelistview.h"

#include "callformat.h"
#include "intake/clsqueueitems.h"

#include <QHeaderView>

QueueListView::QueueListView(int queueType, QWidget *parent)
    : QTreeWidget(parent), m_queueType(queueType)
{
    setColumnCount(3);
    setHeaderLabels({tr("Call Point"), tr("Call Start"), tr("Call Length")});
    setRootIsDecorated(false);
    setUniformRowHeights(true);
    setSortingEnabled(false);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    header()->setStretchLastSection(false);
}

void QueueListView::refresh(const clsQueueItems &queue, const QDateTime &now)
{
    clear();
    const QBrush finished(QColor(0, 255, 0));
    for (qint32 i = 0; i < queue.Count(m_queueType); ++i) {
        const clsQueueItem &call = queue.Items(m_queueType, i);
        const QString name =
            call.CallPointDisplay.isEmpty() ? call.CallPoint : call.CallPointDisplay;
        auto *row = new QTreeWidgetItem(
            this, {name, CallFormat::callStart(call.CallStart),
                   CallFormat::FormatCallLength(CallFormat::callLengthSeconds(call, now))});
        if (!call.isOpen()) {
            for (int column = 0; column < columnCount(); ++column)
                row->setForeground(column, finished);
        }
    }
}

void QueueListView::UpdateCallLengths(const clsQueueItems &queue, const QDateTime &now)
{
    const qint32 calls = qMin(queue.Count(m_queueType), qint32(topLevelItemCount()));
    for (qint32 i = 0; i < calls; ++i) {
        const clsQueueItem &call = queue.Items(m_queueType, i);
        if (call.isOpen())
            topLevelItem(i)->setText(
                CallLengthColumn,
                CallFormat::FormatCallLength(CallFormat::callLengthSeconds(call, now)));
    }
}

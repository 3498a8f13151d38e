/*
 * A tree view shown as a flat, unsorted, single-selection table over a QueueListModel.
 * refreshVisibleRows asks the model to update only the rows currently on screen.
 */
#include "queuelistview.h"

#include "queuelistmodel.h"

#include <QHeaderView>

QueueListView::QueueListView(QWidget *parent) : QTreeView(parent)
{
    setRootIsDecorated(false);
    setUniformRowHeights(true);
    setSortingEnabled(false);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    header()->setStretchLastSection(false);
}

void QueueListView::setQueueModel(QueueListModel *model)
{
    m_model = model;
    setModel(model);
}

void QueueListView::refreshVisibleRows()
{
    if (!m_model || !isVisible() || m_model->rowCount() == 0)
        return;
    // indexAt gives row -1 past the last row, so a list shorter than the viewport is refreshed to
    // its end.
    const int first = indexAt(QPoint(0, 0)).row();
    const int last = indexAt(QPoint(0, viewport()->height() - 1)).row();
    m_model->refreshRows(qMax(first, 0), last < 0 ? m_model->rowCount() - 1 : last);
}

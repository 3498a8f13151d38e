/*
 * Shows a QueueListModel as a flat, unsorted, single-selection table in which every cell keeps the
 * model's waiting colours. The delegate drops the selected state so no highlight fill covers
 * amber, red or green. drawRow then draws a frame of the palette's highlight colour around the
 * selected row. refreshVisibleRows asks the model to bring only the on-screen rows up to the
 * clock's time.
 */
#include "queuelistview.h"

#include "monitor/queuelistmodel.h"

#include <QHeaderView>
#include <QPainter>
#include <QStyledItemDelegate>

namespace {

// Paints every cell in its own colours, chosen or not; the view frames a chosen row.
class OwnColoursDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        // Without this, the style would paint the chosen row in the highlight colour and hide its
        // waiting colour.
        option->state &= ~QStyle::State_Selected;
    }
};

} // namespace

QueueListView::QueueListView(QWidget *parent) : QTreeView(parent)
{
    setRootIsDecorated(false);
    setUniformRowHeights(true);
    setSortingEnabled(false);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setItemDelegate(new OwnColoursDelegate(this));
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
    const int first = indexAt(QPoint(0, 0)).row();
    const int last = indexAt(QPoint(0, viewport()->height() - 1)).row();
    // When the bottom of the viewport is past the last row, indexAt gives -1 and the refresh runs
    // to the model's last row.
    m_model->refreshRows(qMax(first, 0), last < 0 ? m_model->rowCount() - 1 : last);
}

void QueueListView::drawRow(QPainter *painter, const QStyleOptionViewItem &option,
                            const QModelIndex &index) const
{
    // The cells are painted first, so the frame lies over them.
    QTreeView::drawRow(painter, option, index);
    if (!selectionModel() || !selectionModel()->isRowSelected(index.row(), index.parent()))
        return;
    // The row spans all columns, starting at minus the header's offset, so the frame follows
    // horizontal scrolling.
    const QRect row(-header()->offset(), option.rect.y(), header()->length(), option.rect.height());
    const QBrush frame = palette().brush(QPalette::Highlight);
    const int w = SelectionFrameWidth;
    painter->fillRect(QRect(row.left(), row.top(), row.width(), w), frame);
    // QRect::bottom() is top plus height minus one: with a top of 20, a height of 18 and w of 2,
    // the band covers 36 to 37.
    painter->fillRect(QRect(row.left(), row.bottom() - w + 1, row.width(), w), frame);
    painter->fillRect(QRect(row.left(), row.top(), w, row.height()), frame);
    painter->fillRect(QRect(row.right() - w + 1, row.top(), w, row.height()), frame);
}

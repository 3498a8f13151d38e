#pragma once

#include <QTreeView>

class QueueListModel;

// One live list: a row for each call of one queue, oldest first, with its name, start and
// length, coloured by how long the call has waited. A chosen row keeps that colour and is
// framed instead, so a late call looks late whether or not someone clicked it.
class QueueListView : public QTreeView
{
    Q_OBJECT

public:
    enum Column { CallPointColumn, CallStartColumn, CallLengthColumn };

    // How thick the frame around a chosen row is, in pixels.
    static constexpr int SelectionFrameWidth = 2;

    explicit QueueListView(QWidget *parent = nullptr);

    void setQueueModel(QueueListModel *model);
    // Brings the running lengths and waiting colours of the rows in sight up to date.
    void refreshVisibleRows();

protected:
    void drawRow(QPainter *painter, const QStyleOptionViewItem &option,
                 const QModelIndex &index) const override;

private:
    QueueListModel *m_model = nullptr;
};

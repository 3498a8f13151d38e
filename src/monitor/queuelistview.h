#pragma once

#include <QTreeView>

class QueueListModel;

// One live list: a row for each call of one queue, oldest first, with its name, start and
// length, coloured by how long the call has waited.
class QueueListView : public QTreeView
{
    Q_OBJECT

public:
    enum Column { CallPointColumn, CallStartColumn, CallLengthColumn };

    explicit QueueListView(QWidget *parent = nullptr);

    void setQueueModel(QueueListModel *model);
    // Brings the running lengths and waiting colours of the rows in sight up to date.
    void refreshVisibleRows();

private:
    QueueListModel *m_model = nullptr;
};

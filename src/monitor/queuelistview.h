#pragma once

#include <QTreeWidget>

class clsQueueItems;

// One live list: a row for each call of one queue, oldest first, with its name, start and
// length. Finished calls show in green until they leave the queue.
class QueueListView : public QTreeWidget
{
    Q_OBJECT

public:
    enum Column { CallPointColumn, CallStartColumn, CallLengthColumn };

    QueueListView(int queueType, QWidget *parent = nullptr);

    // Rebuilds every row from the queue.
    void refresh(const clsQueueItems &queue, const QDateTime &now);
    // Rewrites the running length of each open call.
    void UpdateCallLengths(const clsQueueItems &queue, const QDateTime &now);

private:
    int m_queueType = 0;
};

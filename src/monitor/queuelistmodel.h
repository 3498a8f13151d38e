#pragma once

#include "station/waitingstate.h"

#include <QAbstractTableModel>
#include <QColor>

#include <optional>
#include <vector>

class Clock;
class StationState;

// One queue of the live calls as rows of name, start and length, oldest first. It follows
// the station's copy of its calls call by call: a new call inserts one row, an ended call
// repaints one row, a call that leaves removes one row. Running lengths and waiting colours are
// those of the time of the last change, and move on only when the viewer asks for the rows it
// shows.
class QueueListModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum Column { CallPointColumn, CallStartColumn, CallLengthColumn, ColumnCount };

    // The colours of calls waiting past their thresholds, and of finished calls. Amber takes
    // black text in either list: the assist list's red would not read on it.
    static inline const QColor ReminderBackground{255, 191, 0};
    static inline const QColor ReminderText{Qt::black};
    static inline const QColor EscalatedBackground{192, 0, 0};
    static inline const QColor EscalatedText{Qt::white};
    static inline const QColor FinishedText{0, 255, 0};

    QueueListModel(const StationState &calls, CallPointCodeType queueType, const Clock &clock,
                   QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

    WaitingState state(int row) const;
    // Brings lengths and colours of rows first to last up to the clock's time.
    void refreshRows(int first, int last);

private:
    void onCallAdded(CallPointCodeType type, qint32 index);
    void onCallEnded(CallPointCodeType type, qint32 index);
    void onCallLeaving(CallPointCodeType type, qint32 index);
    void onCallRemoved(CallPointCodeType type, qint32 index);

    // When a row's call started and ended, in seconds since the epoch: turning a local time
    // into one costs a time zone lookup, too dear to make for every cell painted.
    struct RowTimes
    {
        qint64 start = 0;
        std::optional<qint64> end;
    };
    RowTimes timesOf(qint32 index) const;
    void takeTime();

    const StationState &m_calls;
    const CallPointCodeType m_queueType;
    const Clock &m_clock;
    // The time the rows are shown at, in seconds since the epoch.
    qint64 m_now = 0;
    // One for each row the views know of; differs from the queue only while a change is
    // announced.
    std::vector<RowTimes> m_rows;
};

/*
 * Shows the station's count of late calls in white on red, hidden at zero. It follows
 * StationState's lateCountChanged and does nothing to the window.
 */
#include "latecallsnotice.h"

#include "monitor/queuelistmodel.h"
#include "station/stationstate.h"

LateCallsNotice::LateCallsNotice(const StationState &calls, QWidget *parent) : QLabel(parent)
{
    setObjectName(QStringLiteral("lblLateCalls"));
    setStyleSheet(
        QStringLiteral("QLabel { background: %1; color: %2; padding: 0 6px; }")
            .arg(QueueListModel::EscalatedBackground.name(), QueueListModel::EscalatedText.name()));
    connect(&calls, &StationState::lateCountChanged, this, &LateCallsNotice::showCount);
    showCount(calls.lateCount());
}

void LateCallsNotice::showCount(int count)
{
    setText(tr("Calls waiting too long: %1").arg(count));
    setVisible(count > 0);
}

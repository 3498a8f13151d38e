/*
 * Shows the late-call count from WaitingAlarms in a red label and, on each escalation, brings the
 * given window forward. The label follows the alarms' signals for as long as it exists and is
 * hidden whenever the count is zero.
 */
#include "latecallsnotice.h"

#include "queuelistmodel.h"
#include "waitingalarms.h"

#include <QApplication>

LateCallsNotice::LateCallsNotice(const WaitingAlarms &alarms, QWidget *window, QWidget *parent)
    : QLabel(parent), m_window(window)
{
    setObjectName(QStringLiteral("lblLateCalls"));
    setStyleSheet(
        QStringLiteral("QLabel { background: %1; color: %2; padding: 0 6px; }")
            .arg(QueueListModel::EscalatedBackground.name(), QueueListModel::EscalatedText.name()));
    connect(&alarms, &WaitingAlarms::lateCountChanged, this, &LateCallsNotice::showCount);
    connect(&alarms, &WaitingAlarms::escalated, this, &LateCallsNotice::bringWindowForward);
    // Shows the current count at once, before the first change is signalled.
    showCount(alarms.lateCount());
}

void LateCallsNotice::showCount(int count)
{
    setText(tr("Calls waiting too long: %1").arg(count));
    setVisible(count > 0);
}

void LateCallsNotice::bringWindowForward()
{
    // Only the minimized flag is cleared, so a window that was maximized comes back maximized.
    if (m_window->isMinimized())
        m_window->setWindowState(m_window->windowState() & ~Qt::WindowMinimized);
    // Raised, never activated: the keyboard stays where it is.
    m_window->raise();
    // Asks the desktop to flag the window, for example on the taskbar, without taking focus.
    QApplication::alert(m_window);
}

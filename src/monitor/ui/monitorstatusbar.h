#pragma once

#include <QStatusBar>
#include <QTimer>

class Clock;
class QLabel;

// The main window's status bar: today's date, the time, and the status text.
class MonitorStatusBar : public QStatusBar
{
    Q_OBJECT

public:
    MonitorStatusBar(const Clock &clock, QWidget *parent = nullptr);

    QLabel *statusPanel() const { return m_status; }
    QString dateText() const;
    QString timeText() const;

private:
    void showClock();

    const Clock &m_clock;
    QLabel *m_date = nullptr;
    QLabel *m_time = nullptr;
    QLabel *m_status = nullptr;
    QTimer m_tick;
};

#pragma once

#include <QLabel>

class WaitingAlarms;

// The count of open calls past their waiting thresholds, in white on red while there are any.
// A call that passes its escalate threshold brings `window` to the front and asks the desktop
// for attention; whoever types in another of the station's windows keeps the keyboard.
class LateCallsNotice : public QLabel
{
    Q_OBJECT

public:
    LateCallsNotice(const WaitingAlarms &alarms, QWidget *window, QWidget *parent = nullptr);

private:
    void showCount(int count);
    void bringWindowForward();

    QWidget *m_window = nullptr;
};

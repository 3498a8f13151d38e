#pragma once

#include <QLabel>

class WaitingAlarms;

// The count of open calls past their waiting thresholds, in white on red while there are any.
class LateCallsNotice : public QLabel
{
    Q_OBJECT

public:
    explicit LateCallsNotice(const WaitingAlarms &alarms, QWidget *parent = nullptr);

private:
    void showCount(int count);
};

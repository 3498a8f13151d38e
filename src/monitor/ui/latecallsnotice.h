#pragma once

#include <QLabel>

class LiveCalls;

// The count of open calls past their waiting thresholds, in white on red while there are any.
class LateCallsNotice : public QLabel
{
    Q_OBJECT

public:
    explicit LateCallsNotice(const LiveCalls &calls, QWidget *parent = nullptr);

private:
    void showCount(int count);
};

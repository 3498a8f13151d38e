#pragma once

#include <QLabel>

class StationState;

// The count of open calls past their waiting thresholds, in white on red while there are any.
class LateCallsNotice : public QLabel
{
    Q_OBJECT

public:
    explicit LateCallsNotice(const StationState &calls, QWidget *parent = nullptr);

private:
    void showCount(int count);
};

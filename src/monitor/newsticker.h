#pragma once

#include <QWidget>

// Shows the items of a text separated by ";" one after another, pausing on each.
class NewsTicker : public QWidget
{
    Q_OBJECT

public:
    static constexpr int PauseMs = 3500;

    explicit NewsTicker(QWidget *parent = nullptr);

    QString text() const;
    void setText(const QString &text);
    // The item on show now.
    QString currentItem() const;
};

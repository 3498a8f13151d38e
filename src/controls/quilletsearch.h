#pragma once

#include <QWidget>

// A one-line search box: magnifier on the left, grey placeholder while empty, a clear button
// while there is search text, and an optional menu of search categories.
class QuilletSearch : public QWidget
{
    Q_OBJECT

public:
    explicit QuilletSearch(QWidget *parent = nullptr);
};

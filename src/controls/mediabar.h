#pragma once

#include <QWidget>

// A shaded blue bar to hold a row of buttons, always as high as its picture.
class MediaBar : public QWidget
{
    Q_OBJECT

public:
    explicit MediaBar(QWidget *parent = nullptr);
};

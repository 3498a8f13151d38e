#pragma once

#include <QImage>
#include <QLabel>
#include <QWidget>

// A shaded blue bar to hold a row of buttons, always as high as its picture. The host places
// its buttons on the bar as children; the bar leaves their geometry alone.
class MediaBar : public QWidget
{
    Q_OBJECT

public:
    explicit MediaBar(QWidget *parent = nullptr);

    // One slice of the bar: every column is the same top-to-bottom shading.
    static QImage barPicture();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    // The first child, so it lies beneath every button the host adds.
    QLabel *m_imgBar = new QLabel(this);
};

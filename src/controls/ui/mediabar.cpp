#include "mediabar.h"

#include "twips.h"

#include <QPixmap>

namespace {

constexpr int PictureWidth = 11;
constexpr int PictureHeight = 30;
constexpr double BarHeight = 450;

void fillRow(QImage &image, int row, QColor colour)
{
    for (int x = 0; x < image.width(); ++x)
        image.setPixelColor(x, row, colour);
}

// Fills rows first..last with a straight blend from one colour to the other.
void shadeRows(QImage &image, int first, int last, QColor from, QColor to)
{
    for (int row = first; row <= last; ++row) {
        const double t = double(row - first) / (last - first);
        const auto blend = [t](int a, int b) { return qRound(a + (b - a) * t); };
        fillRow(image, row,
                QColor(blend(from.red(), to.red()), blend(from.green(), to.green()),
                       blend(from.blue(), to.blue())));
    }
}

} // namespace

MediaBar::MediaBar(QWidget *parent) : QWidget(parent)
{
    m_imgBar->setObjectName(QStringLiteral("imgBar"));
    m_imgBar->setPixmap(QPixmap::fromImage(barPicture()));
    m_imgBar->setScaledContents(true);

    setFixedHeight(Twips::toPixels(BarHeight, this));
}

QImage MediaBar::barPicture()
{
    QImage picture(PictureWidth, PictureHeight, QImage::Format_RGB32);
    // A dark rim at the top and bottom; a light highlight, then a sharp step halfway down to a
    // deeper blue, each half darkening as it goes down.
    fillRow(picture, 0, QColor(0x2A4DAB));
    fillRow(picture, 1, QColor(0x99C6F1));
    shadeRows(picture, 2, 15, QColor(0x83C2ED), QColor(0x5896DF));
    shadeRows(picture, 16, 28, QColor(0x397DD0), QColor(0x2C55B1));
    fillRow(picture, 29, QColor(0x254394));
    return picture;
}

void MediaBar::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_imgBar->setGeometry(rect());
}

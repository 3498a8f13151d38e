/*
 * Converts between twips, at 1440 per inch, and pixels using a widget's horizontal logical DPI,
 * and sets control geometry given in twips.
 */
#include "twips.h"

#include <QWidget>

#include <cmath>

namespace Twips {

namespace {

constexpr double PerInch = 1440.0;

double dpi(const QWidget *widget)
{
    // Without a widget 96 DPI is assumed, so 1440 twips give 96 pixels.
    return widget ? widget->logicalDpiX() : 96.0;
}

} // namespace

int toPixels(double twips, const QWidget *widget)
{
    // At 96 DPI, 15 twips give exactly 1 pixel.
    return int(std::lround(twips * dpi(widget) / PerInch));
}

double fromPixels(int pixels, const QWidget *widget)
{
    return pixels * PerInch / dpi(widget);
}

// Heights also use the horizontal DPI.
QRect toPixels(const QRect &twips, const QWidget *widget)
{
    return QRect(toPixels(twips.x(), widget), toPixels(twips.y(), widget),
                 toPixels(twips.width(), widget), toPixels(twips.height(), widget));
}

void place(QWidget *control, int left, int top, int width, int height)
{
    control->setGeometry(toPixels(QRect(left, top, width, height), control));
}

} // namespace Twips

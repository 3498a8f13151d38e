#include "twips.h"

#include <QWidget>

#include <cmath>

namespace Twips {

namespace {

constexpr double PerInch = 1440.0;

double dpi(const QWidget *widget)
{
    return widget ? widget->logicalDpiX() : 96.0;
}

} // namespace

int toPixels(double twips, const QWidget *widget)
{
    return int(std::lround(twips * dpi(widget) / PerInch));
}

double fromPixels(int pixels, const QWidget *widget)
{
    return pixels * PerInch / dpi(widget);
}

void place(QWidget *control, int left, int top, int width, int height)
{
    control->setGeometry(toPixels(left, control), toPixels(top, control), toPixels(width, control),
                         toPixels(height, control));
}

} // namespace Twips

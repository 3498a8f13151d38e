/*
 * Converts twips to pixels and back at a widget's logical horizontal DPI, or at 96 when no widget
 * is given. For example, 1440 twips at 96 DPI come to 96 pixels.
 */
#include "twips.h"

#include <QWidget>

#include <cmath>
#include <limits>

namespace Twips {

namespace {

constexpr double PerInch = 1440.0;

// The horizontal DPI serves both axes.
double dpi(const QWidget *widget)
{
    return widget ? widget->logicalDpiX() : 96.0;
}

} // namespace

int toPixels(double twips, const QWidget *widget)
{
    // Stored sizes can be anything; a pixel count is an int.
    const double pixels = twips * dpi(widget) / PerInch;
    // These negated comparisons also catch NaN, which becomes the int minimum. Values past either
    // end are pinned to that end rather than overflowing the cast.
    if (!(pixels > std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    if (!(pixels < std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    return int(std::lround(pixels));
}

double fromPixels(int pixels, const QWidget *widget)
{
    return pixels * PerInch / dpi(widget);
}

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

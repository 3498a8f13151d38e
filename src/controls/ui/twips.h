#pragma once

class QRect;
class QWidget;

// Window layouts are given in twips (1/1440 inch); the screen's logical DPI turns them into
// pixels and back.
namespace Twips {

int toPixels(double twips, const QWidget *widget);
double fromPixels(int pixels, const QWidget *widget);

QRect toPixels(const QRect &twips, const QWidget *widget);

// Places a control at its designed position and size, given in twips.
void place(QWidget *control, int left, int top, int width, int height);

} // namespace Twips

#pragma once

class QWidget;

namespace ScreenPlacement {

// Centres a shown window, frame included, in its screen's available area, shrinking it first
// where it would not fit, so that no part of it is off screen.
void centreInView(QWidget *window);

} // namespace ScreenPlacement

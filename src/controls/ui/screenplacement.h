#pragma once

#include <QPoint>
#include <QRect>

#include <optional>

class QWidget;

namespace ScreenPlacement {

// Centres a shown window, frame included, in its screen's available area, shrinking it first
// where it would not fit, so that no part of it is off screen.
void centreInView(QWidget *window);

// Where a window of `size` (frame included) stands beside `owner` within `area`: to its right,
// else to its left, top edges level as far as the area allows; nothing when neither side has
// room.
std::optional<QPoint> besideOwner(const QRect &area, const QRect &owner, const QSize &size);

// Moves a window that is not shown yet beside the window it belongs to, so that it does not
// cover the calls; where the screen has no room it is left to open where it would.
void placeBesideOwner(QWidget *window);

} // namespace ScreenPlacement

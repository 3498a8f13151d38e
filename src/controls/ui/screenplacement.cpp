/*
 * Places top-level windows on screen, either centred in their screen's available area or beside
 * the window that owns them. besideOwner works on rectangles alone, and placeBesideOwner feeds it
 * from the live owner window and its screen. The window moves only when one side has room.
 */
#include "screenplacement.h"

#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace ScreenPlacement {

void centreInView(QWidget *window)
{
    const QScreen *screen = window->screen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    // The frame is known once the window shows; before that it counts as nothing.
    const QSize frame = window->frameGeometry().size() - window->size();
    // The frame size is taken off the area first, so the framed window fits. A window larger than
    // the area is cut to it; a smaller one keeps its size.
    window->resize(window->size().boundedTo(area.size() - frame));
    QRect placed = window->frameGeometry();
    placed.moveCenter(area.center());
    window->move(placed.topLeft());
}

std::optional<QPoint> besideOwner(const QRect &area, const QRect &owner, const QSize &size)
{
    // The max keeps the upper bound at or above area.top(), because std::clamp needs lo <= hi. For
    // example, with the area's bottom at 1079, a height of 400 and the owner's top at 900, top
    // becomes 680.
    const int top = std::clamp(owner.top(), area.top(),
                               std::max(area.top(), area.bottom() + 1 - size.height()));
    // The right side is tried first. QRect::right() is the last pixel inside, so the window starts
    // one pixel past the owner.
    if (owner.right() + size.width() <= area.right())
        return QPoint(owner.right() + 1, top);
    if (owner.left() - size.width() >= area.left())
        return QPoint(owner.left() - size.width(), top);
    return std::nullopt;
}

void placeBesideOwner(QWidget *window)
{
    // The owner is the top-level window of the parent, not the parent widget itself.
    const QWidget *owner = window->parentWidget() ? window->parentWidget()->window() : nullptr;
    if (!owner || !owner->isVisible() || !owner->screen())
        return;
    if (const auto place = besideOwner(owner->screen()->availableGeometry(), owner->frameGeometry(),
                                       window->frameGeometry().size()))
        window->move(*place);
}

} // namespace ScreenPlacement

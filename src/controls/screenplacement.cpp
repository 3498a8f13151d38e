#include "controls/screenplacement.h"

#include <QScreen>
#include <QWidget>

namespace ScreenPlacement {

void centreInView(QWidget *window)
{
    const QScreen *screen = window->screen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    // The frame is known once the window shows; before that it counts as nothing.
    const QSize frame = window->frameGeometry().size() - window->size();
    window->resize(window->size().boundedTo(area.size() - frame));
    QRect placed = window->frameGeometry();
    placed.moveCenter(area.center());
    window->move(placed.topLeft());
}

} // namespace ScreenPlacement

#pragma once

#include <QImage>
#include <QPixmap>

// The pictures of the monitoring window, drawn rather than loaded.
namespace Pictures {

// A yellow warning triangle with a black exclamation mark.
QPixmap warningIcon(int side = 16);
// White, with the words "Assist Call" in light grey: the assist list's background.
QImage assistBackground(const QSize &size = QSize(607, 97));

} // namespace Pictures

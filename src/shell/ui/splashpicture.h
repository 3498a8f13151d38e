#pragma once

#include <QImage>

// The product picture of the splash window, drawn rather than loaded.
QImage splashPicture(const QSize &size = QSize(550, 336));

#include "pictures.h"

#include <QPainter>

#include <algorithm>

namespace Pictures {

namespace {

// The icon is laid out on a 16 × 16 grid and scaled to the side asked for.
constexpr qreal IconGrid = 16.0;

} // namespace

QPixmap warningIcon(int side)
{
    if (side <= 0)
        return {};

    QPixmap icon(side, side);
    icon.fill(Qt::transparent);

    QPainter painter(&icon);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(side / IconGrid, side / IconGrid);

    // Round joins on the outline give the triangle its soft corners.
    const QPolygonF triangle{{8.0, 1.5}, {14.5, 14.5}, {1.5, 14.5}};
    painter.setPen(QPen(QColor(70, 50, 0), 1.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(QColor(255, 208, 0));
    painter.drawPolygon(triangle);

    // Whole grid units keep the mark on pixel boundaries at 16 px.
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::black);
    painter.drawRoundedRect(QRectF(7.0, 6.0, 2.0, 4.0), 0.5, 0.5);
    painter.drawRoundedRect(QRectF(7.0, 11.0, 2.0, 2.0), 0.5, 0.5);
    return icon;
}

QImage assistBackground(const QSize &size)
{
    if (size.isEmpty())
        return {};

    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);

    const QString words = QStringLiteral("Assist Call");
    QFont font;
    font.setBold(true);
    font.setPixelSize(std::max(1, size.height() * 3 / 5));
    // Narrow backgrounds get a smaller font so the words stay whole.
    const int room = size.width() * 9 / 10;
    const int advance = QFontMetrics(font).horizontalAdvance(words);
    if (advance > room)
        font.setPixelSize(std::max(1, font.pixelSize() * room / advance));

    QPainter painter(&image);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setFont(font);
    painter.setPen(QColor(225, 225, 225));
    painter.drawText(image.rect(), Qt::AlignCenter, words);
    return image;
}

} // namespace Pictures

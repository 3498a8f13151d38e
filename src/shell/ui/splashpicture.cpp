/*
 * Paints the splash picture in code: a dark diagonal gradient, a fixed set of soft coloured glows,
 * an eye-shaped logo and the name beside it. Everything is drawn in grid units, and splashPicture
 * scales the painter once, so the same drawing fills any requested size and stretches if the
 * aspect ratio differs. The helpers share the caller's painter and set its pen, brush and font as
 * they go, so each one sets what it needs before drawing.
 */
#include "splashpicture.h"

#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <algorithm>

namespace {

// The picture is composed on a 550 × 336 grid and scaled to the size asked for.
constexpr qreal GridWidth = 550.0;
constexpr qreal GridHeight = 336.0;

// A soft disc in grid units, with a centre, a radius and the colour at its centre.
struct Glow
{
    QPointF centre;
    qreal radius;
    QColor colour;
};

// Fixed rather than random so every start-up shows the same picture.
const Glow Glows[] = {
    {{40.0, 40.0}, 140.0, QColor(40, 90, 200, 150)},
    {{210.0, 300.0}, 120.0, QColor(120, 40, 170, 110)},
    {{330.0, 40.0}, 110.0, QColor(0, 150, 160, 120)},
    {{500.0, 110.0}, 150.0, QColor(190, 50, 120, 120)},
    {{470.0, 300.0}, 130.0, QColor(220, 140, 30, 90)},
    {{120.0, 210.0}, 90.0, QColor(30, 170, 200, 100)},
    {{290.0, 170.0}, 70.0, QColor(80, 110, 230, 80)},
    {{390.0, 230.0}, 60.0, QColor(200, 80, 200, 80)},
    {{20.0, 310.0}, 100.0, QColor(60, 60, 160, 120)},
};

// Three colour stops: the full colour at the centre, half its alpha halfway out, and full
// transparency at the rim, so overlapping glows blend without hard edges. For the first glow,
// alpha 150 at the centre becomes 75 at 70 units out and 0 at 140.
void drawGlow(QPainter &painter, const Glow &glow)
{
    QRadialGradient gradient(glow.centre, glow.radius);
    QColor edge = glow.colour;
    edge.setAlpha(0);
    gradient.setColorAt(0.0, glow.colour);
    gradient.setColorAt(0.5, QColor(glow.colour.red(), glow.colour.green(), glow.colour.blue(),
                                    glow.colour.alpha() / 2));
    gradient.setColorAt(1.0, edge);
    painter.setPen(Qt::NoPen);
    painter.setBrush(gradient);
    painter.drawEllipse(glow.centre, glow.radius, glow.radius);
}

// Draws the logo around `centre`: a translucent ring of radius 72, an almond 112 units wide built
// from two cubic curves, then the iris, the pupil and a highlight.
void drawEye(QPainter &painter, const QPointF &centre)
{
    // Ring
    painter.setBrush(QColor(255, 255, 255, 30));
    painter.setPen(QPen(QColor(255, 255, 255, 230), 6.0));
    painter.drawEllipse(centre, 72.0, 72.0);

    // Almond: two arcs meeting in points at the corners of the eye.
    constexpr qreal HalfWidth = 56.0;
    constexpr qreal Lift = 44.0;
    QPainterPath almond(centre - QPointF(HalfWidth, 0.0));
    almond.cubicTo(centre + QPointF(-24.0, -Lift), centre + QPointF(24.0, -Lift),
                   centre + QPointF(HalfWidth, 0.0));
    almond.cubicTo(centre + QPointF(24.0, Lift), centre + QPointF(-24.0, Lift),
                   centre - QPointF(HalfWidth, 0.0));
    QLinearGradient white(centre - QPointF(0.0, 34.0), centre + QPointF(0.0, 34.0));
    white.setColorAt(0.0, QColor(255, 255, 255));
    white.setColorAt(1.0, QColor(205, 215, 235));
    painter.setPen(QPen(QColor(255, 255, 255), 3.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(white);
    painter.drawPath(almond);

    // Iris and pupil, kept inside the almond.
    painter.save();
    painter.setClipPath(almond);
    QRadialGradient iris(centre, 25.0);
    iris.setColorAt(0.0, QColor(90, 200, 230));
    iris.setColorAt(0.7, QColor(30, 110, 190));
    iris.setColorAt(1.0, QColor(15, 50, 110));
    painter.setPen(Qt::NoPen);
    painter.setBrush(iris);
    painter.drawEllipse(centre, 25.0, 25.0);
    painter.setBrush(QColor(10, 15, 30));
    painter.drawEllipse(centre, 10.0, 10.0);
    painter.setBrush(QColor(255, 255, 255, 220));
    // A small highlight up and to the left of the pupil, drawn last so it sits on top.
    painter.drawEllipse(centre + QPointF(-8.0, -8.0), 4.0, 4.0);
    painter.restore();
}

void drawName(QPainter &painter, const QRectF &room)
{
    const QString name = QStringLiteral("Corvalo");
    QFont font(QStringLiteral("Tahoma"));
    font.setBold(true);
    font.setPixelSize(84);
    // Whatever face stands in for Tahoma, the name has to fit beside the logo.
    const qreal advance = QFontMetricsF(font).horizontalAdvance(name);
    // The font shrinks in proportion to the overflow. For example, a name measuring 400 units
    // against 330 of room gives 84 × 330 / 400 = 69.3, truncated to 69; max keeps the size at
    // least 1.
    if (advance > room.width())
        font.setPixelSize(std::max(1, int(font.pixelSize() * room.width() / advance)));
    painter.setFont(font);

    // A translucent black copy of the name, offset 3 units right and down, is drawn first as a
    // shadow; the white text then goes over it.
    painter.setPen(QColor(0, 0, 0, 110));
    painter.drawText(room.translated(3.0, 3.0), Qt::AlignLeft | Qt::AlignVCenter, name);
    painter.setPen(Qt::white);
    painter.drawText(room, Qt::AlignLeft | Qt::AlignVCenter, name);
}

} // namespace

QImage splashPicture(const QSize &size)
{
    // A size with a zero or negative side gives a null image, and nothing is painted.
    if (size.isEmpty())
        return {};

    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    // Maps the grid onto the image. For 1100 × 672 both factors are 2, so the eye's centre at
    // (110, 135) lands at (220, 270).
    painter.scale(size.width() / GridWidth, size.height() / GridHeight);

    const QRectF grid(0.0, 0.0, GridWidth, GridHeight);
    QLinearGradient ground(grid.topLeft(), grid.bottomRight());
    ground.setColorAt(0.0, QColor(14, 20, 38));
    ground.setColorAt(1.0, QColor(26, 22, 48));
    // The fill covers the whole grid and so every pixel of the image, which is not cleared when
    // created; the translucent glows are then painted over it.
    painter.fillRect(grid, ground);
    for (const Glow &glow : Glows)
        drawGlow(painter, glow);

    drawEye(painter, QPointF(110.0, 135.0));
    drawName(painter, QRectF(205.0, 80.0, 330.0, 110.0));
    return image;
}

/*
 * Maps twips to device coordinates by adding the origin and then multiplying by the scale; sizes
 * and pen widths are only multiplied. Each drawing call saves and restores the painter, so the
 * pen, font and hints it sets do not carry over to the next call.
 */
#include "reportblocks.h"

#include <QPainter>

QFont reportFont(const ReportFont &look)
{
    QFont font(look.family);
    font.setPointSizeF(look.points);
    font.setBold(look.bold);
    return font;
}

TwipsCanvas::TwipsCanvas(QPainter &painter, const QPointF &origin, double scale)
    : m_painter(painter), m_origin(origin), m_scale(scale)
{}

QPointF TwipsCanvas::point(const QPointF &twips) const
{
    // With origin (100, 0), scale 0.5 and twips (200, 50), the device point is (150, 25).
    return (m_origin + twips) * m_scale;
}

QRectF TwipsCanvas::rect(const QRectF &twips) const
{
    return QRectF(point(twips.topLeft()), twips.size() * m_scale);
}

QPen TwipsCanvas::pen(const QColor &colour, double widthTwips, Qt::PenStyle style) const
{
    QPen result(colour, widthTwips * m_scale, style);
    // Flat caps and mitred joins make a line stop exactly at its end points and make corners meet
    // squarely, with no extra length from the pen's width.
    result.setCapStyle(Qt::FlatCap);
    result.setJoinStyle(Qt::MiterJoin);
    return result;
}

void TwipsCanvas::fill(const QRectF &twips, const QColor &colour)
{
    m_painter.fillRect(rect(twips), colour);
}

void TwipsCanvas::frame(const QRectF &twips, const QColor &colour, double penTwips)
{
    m_painter.save();
    m_painter.setPen(pen(colour, penTwips));
    m_painter.setBrush(Qt::NoBrush);
    m_painter.drawRect(rect(twips));
    m_painter.restore();
}

void TwipsCanvas::line(const QPointF &from, const QPointF &to, const QPen &pen)
{
    m_painter.save();
    m_painter.setPen(pen);
    m_painter.drawLine(point(from), point(to));
    m_painter.restore();
}

void TwipsCanvas::polyline(const QList<QPointF> &points, const QPen &pen)
{
    QPolygonF polygon;
    polygon.reserve(points.size());
    for (const QPointF &twips : points)
        polygon.append(point(twips));
    m_painter.save();
    m_painter.setPen(pen);
    // Antialiasing is turned on only for polylines.
    m_painter.setRenderHint(QPainter::Antialiasing);
    m_painter.drawPolyline(polygon);
    m_painter.restore();
}

void TwipsCanvas::text(const QRectF &twips, const QString &text, const ReportFont &font,
                       Qt::Alignment alignment)
{
    m_painter.save();
    m_painter.setFont(reportFont(font));
    m_painter.setPen(Qt::black);
    const Qt::Alignment vertical =
        alignment & Qt::AlignVertical_Mask ? Qt::Alignment() : Qt::AlignTop;
    m_painter.drawText(rect(twips), int(alignment | vertical | Qt::TextDontClip), text);
    m_painter.restore();
}

#pragma once

#include "reportlayout.h"

#include <QList>
#include <QPointF>
#include <QVariantList>

class QColor;
class QPainter;
class QPen;
class QRectF;

// Draws in twips onto a painter of any device: positions and pen widths are scaled to the
// device, fonts keep their point sizes, as the banded renderer draws its controls.
class TwipsCanvas
{
public:
    // origin: where (0, 0) lies on the sheet, in twips.
    TwipsCanvas(QPainter &painter, const QPointF &origin, double scale);

    QPointF point(const QPointF &twips) const;
    QRectF rect(const QRectF &twips) const;

    void fill(const QRectF &twips, const QColor &colour);
    void frame(const QRectF &twips, const QColor &colour, double penTwips);
    void line(const QPointF &from, const QPointF &to, const QPen &pen);
    void polyline(const QList<QPointF> &points, const QPen &pen);
    // A text on one line in a box, aligned within it (at its top unless told), never clipped.
    void text(const QRectF &twips, const QString &text, const ReportFont &font,
              Qt::Alignment alignment = Qt::AlignLeft);

    // A pen whose width is given in twips.
    QPen pen(const QColor &colour, double widthTwips, Qt::PenStyle style = Qt::SolidLine) const;

    QPainter &painter() { return m_painter; }

private:
    QPainter &m_painter;
    QPointF m_origin;
    double m_scale;
};

// Bands a report draws itself, in place of one detail band a row: tables of figures and
// charts. The banded renderer places them one after another, on a new page where one does
// not fit, between the report's headers and footers.
class ReportBlocks
{
public:
    virtual ~ReportBlocks() = default;

    virtual int count() const = 0;
    // twips, at most a page's room
    virtual int height(int block) const = 0;
    virtual void paint(TwipsCanvas &canvas, int block) const = 0;
    // The report's tables as a CSV file holds them: a line a list of values.
    virtual QList<QVariantList> csvLines() const = 0;
};

// A font of the reports as a QFont.
QFont reportFont(const ReportFont &look);

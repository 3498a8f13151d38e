#pragma once

#include <QList>
#include <QRectF>
#include <QStringList>

#include <optional>

class TwipsCanvas;

// A chart of the Response Times report, drawn on the painter of its page, in black and greys
// only, so that it prints alike in colour and in greyscale: bars over categories on the left
// axis and a line on the right one (or a line alone on the left), and a dashed rule.
struct ResponseChart
{
    enum class Scale { Count, Seconds, Percent };

    struct Series
    {
        QString name;
        Scale scale = Scale::Count;
        QList<std::optional<double>> values; // one a category; none where there is no value
    };

    // An axis from 0 to `maximum` in `step`s.
    struct Axis
    {
        Scale scale = Scale::Count;
        double maximum = 1;
        double step = 1;

        static Axis fitting(Scale scale, double largest);
        QString label(double value) const;
    };

    QString title;
    QStringList labels; // one a category, along the bottom
    std::optional<Series> bars;
    Series line;
    std::optional<double> rule; // on the line's axis
    QString ruleName;
    QString emptyText; // said in place of a chart without a value

    // Within `area` (twips), the title above, the axes' labels around the plot.
    void paint(TwipsCanvas &canvas, const QRectF &area) const;
    // Where the values are drawn.
    QRectF plot(const QRectF &area) const;
    // The middle of a category along the plot, in twips.
    double centre(const QRectF &plot, int category) const;

    Axis barAxis() const;
    Axis lineAxis() const;

private:
    // The plot's rectangle and the axes its values are drawn to, in twips.
    struct Frame
    {
        QRectF plot;
        double slot = 0; // a category's width
        Axis left;       // the bars', where there are bars
        Axis right;      // the line's, where there are bars
        const Axis &lineAxis(bool hasBars) const { return hasBars ? right : left; }
        double y(const Axis &axis, double value) const;
    };

    void paintLegend(TwipsCanvas &canvas, const QRectF &area) const;
    void paintScales(TwipsCanvas &canvas, const QRectF &area, const Frame &frame) const;
    void paintCategories(TwipsCanvas &canvas, const Frame &frame) const;
    void paintBars(TwipsCanvas &canvas, const Frame &frame) const;
    void paintLine(TwipsCanvas &canvas, const Frame &frame) const;
    void paintRuleAndAxes(TwipsCanvas &canvas, const Frame &frame) const;
};

/*
 * Draws a chart of response figures, in twips, on a TwipsCanvas. It has a title with a
 * right-aligned legend and a plot whose left axis serves the bars when there are any, or else the
 * line; beside bars, a right axis serves the line. Under the plot go the category labels, and over
 * it a line broken at missing values and an optional dashed rule. paint works out the plot
 * rectangle and a Frame holding the plot, each category's slot width and both axes, then hands
 * that Frame to each painting step in turn. The order of those steps decides what covers what:
 * grid and labels first, then bars, then the line, and the rule and axes last.
 */
#include "responsechart.h"

#include "reportblocks.h"
#include "textlines.h"

#include <QColor>
#include <QPen>

#include <algorithm>
#include <cmath>

namespace {

// Greys that stay apart when printed without colour.
const QColor Ink(0, 0, 0);
const QColor BarGrey(175, 175, 175);
const QColor GridGrey(225, 225, 225);
const QColor RuleGrey(80, 80, 80);

const ReportFont TitleFont{QStringLiteral("Arial"), 10, true};
const ReportFont SmallFont{QStringLiteral("Arial"), 7, false};

// All in twips but the share.
constexpr double TitleHeight = 330;
constexpr double AxisRoom = 750;        // beside the plot, for an axis's labels
constexpr double LabelRoom = 330;       // below the plot, for the categories
constexpr double Gap = 120;             // between the title and the plot
constexpr double LegendDrop = 60;       // the legend's text below the title's top
constexpr double LegendSpacing = 240;   // from an entry's text to its mark, and between entries
constexpr double TickLabelHeight = 300; // an axis's label, centred on its tick
constexpr double TickLabelGap = 80;     // between an axis's labels and the plot
constexpr double CategoryDrop = 60;     // the categories' labels below the plot
constexpr double CategoryGap = 120;     // the least room between two categories' labels
constexpr double Hairline = 10;
constexpr double LineWidth = 25;
constexpr double RuleWidth = 20;
constexpr double MarkerSize = 80;
constexpr double BarShare = 0.6; // of a category's width

// A missing value counts as 0, so a series with no values gives 0.
double largest(const ResponseChart::Series &series)
{
    double result = 0;
    for (const std::optional<double> &value : series.values)
        result = std::max(result, value.value_or(0));
    return result;
}

bool hasValues(const ResponseChart::Series &series)
{
    return std::any_of(series.values.begin(), series.values.end(),
                       [](const std::optional<double> &value) { return value.has_value(); });
}

// Rounds to the nearest second before splitting: 119.5 gives "2:00" and 65 gives "1:05".
QString duration(double seconds)
{
    const auto whole = qint64(std::llround(seconds));
    return QStringLiteral("%1:%2").arg(whole / 60).arg(whole % 60, 2, 10, QLatin1Char('0'));
}

// The least of 1, 2 or 5 times a power of ten at or above `least`.
double countStep(double least)
{
    // A least of 7 gives 10, and 0.3 or 0 give 1, because the power starts at 1.
    for (double power = 1;; power *= 10) {
        for (const double factor : {1.0, 2.0, 5.0}) {
            if (factor * power >= least)
                return factor * power;
        }
    }
}

// A legend entry's mark, in a box of MarkerSize.
enum class Mark { Bar, Line, Rule };

} // namespace

// Percent axes are fixed at 0 to 100 in steps of 20. For seconds, the first listed step giving at
// most five steps is used: with 400 s largest, 60 s gives 6.7 steps and 120 s gives 3.3, so the
// step is 120 and the maximum is ceil(400/120)·120 = 480. Past five days, the step is a whole
// number of days. Counts use countStep: 23 gives a least of 4.6, a step of 5 and a maximum of 25.
// Taking the larger of step and maximum keeps the maximum nonzero for a largest of 0, since y()
// divides by it.
ResponseChart::Axis ResponseChart::Axis::fitting(Scale scale, double largest)
{
    if (scale == Scale::Percent)
        return {scale, 100, 20};
    constexpr double MostSteps = 5;
    double step = 1;
    if (scale == Scale::Seconds) {
        static const double steps[] = {1,   2,   5,    10,   15,   30,    60,    120,   300,
                                       600, 900, 1800, 3600, 7200, 10800, 21600, 43200, 86400};
        const auto fits = std::find_if(std::begin(steps), std::end(steps),
                                       [largest](double s) { return largest / s <= MostSteps; });
        step = fits != std::end(steps) ? *fits : std::ceil(largest / MostSteps / 86400) * 86400;
    } else {
        step = countStep(largest / MostSteps);
    }
    return {scale, std::max(step, std::ceil(largest / step) * step), step};
}

// Counts print as plain numbers.
QString ResponseChart::Axis::label(double value) const
{
    switch (scale) {
    case Scale::Seconds:
        return duration(value);
    case Scale::Percent:
        return QString::number(value) + QLatin1Char('%');
    case Scale::Count:
        break;
    }
    return QString::number(value);
}

// Used only for the left axis beside bars; otherwise paint takes lineAxis for both sides.
ResponseChart::Axis ResponseChart::barAxis() const
{
    return bars ? Axis::fitting(bars->scale, largest(*bars)) : Axis{};
}

// The rule's value is included so the dashed rule lands inside the plot: with a line peaking at 50
// s and a rule at 90 s, the axis is fitted to 90.
ResponseChart::Axis ResponseChart::lineAxis() const
{
    return Axis::fitting(line.scale, std::max(largest(line), rule.value_or(0)));
}

QRectF ResponseChart::plot(const QRectF &area) const
{
    // The full AxisRoom on the right is needed only for the right axis's labels beside bars.
    const double right = bars ? AxisRoom : AxisRoom / 2;
    return area.adjusted(AxisRoom, TitleHeight + Gap, -right, -LabelRoom);
}

double ResponseChart::centre(const QRectF &plot, int category) const
{
    // Categories share the plot width equally: with 4 labels across 4000 twips, category 1 centres
    // at left + 1500. Using at least 1 avoids dividing by zero when there are no labels.
    const double width = plot.width() / double(std::max<qsizetype>(1, labels.size()));
    return plot.left() + (category + 0.5) * width;
}

double ResponseChart::Frame::y(const Axis &axis, double value) const
{
    // Maps 0 to the plot's bottom and the axis maximum to its top.
    return plot.bottom() - plot.height() * value / axis.maximum;
}

void ResponseChart::paint(TwipsCanvas &canvas, const QRectF &area) const
{
    canvas.text(QRectF(area.left(), area.top(), area.width(), TitleHeight), title, TitleFont);
    paintLegend(canvas, area);
    const QRectF inside = plot(area);
    // The left axis belongs to the bars when they exist, otherwise to the line; the right axis is
    // always the line's.
    const Frame frame{inside, inside.width() / double(std::max<qsizetype>(1, labels.size())),
                      bars ? barAxis() : lineAxis(), lineAxis()};
    paintScales(canvas, area, frame);
    paintCategories(canvas, frame);
    if (bars)
        paintBars(canvas, frame);
    paintLine(canvas, frame);
    paintRuleAndAxes(canvas, frame);
    // The empty text shows only when neither series has a single value.
    if (!hasValues(line) && !(bars && hasValues(*bars)))
        canvas.text(inside, emptyText, SmallFont, Qt::AlignCenter);
}

// Right-aligned on the title's line: each series' mark and name, and the rule's.
void ResponseChart::paintLegend(TwipsCanvas &canvas, const QRectF &area) const
{
    struct Entry
    {
        Mark mark;
        QString name;
    };
    QList<Entry> entries;
    if (bars)
        entries.append({Mark::Bar, bars->name});
    entries.append({Mark::Line, line.name});
    if (rule)
        entries.append({Mark::Rule, ruleName});
    const TextWrapper small(reportFont(SmallFont));
    const double top = area.top() + LegendDrop;
    const double middle = top + small.lineHeight() / 2;
    double x = area.right();
    // Entries are placed leftward from the right edge in reverse, so they read bars, line, rule
    // from left to right. Each entry's text comes first, then the spacing.
    for (auto entry = entries.crbegin(); entry != entries.crend(); ++entry) {
        const double width = small.width(entry->name);
        x -= width;
        canvas.text(QRectF(x, top, width, TitleHeight), entry->name, SmallFont);
        x -= LegendSpacing;
        // The mark's box is twice MarkerSize wide and starts where the spacing ends, leaving 80
        // twips before its text.
        const QRectF box(x, middle - MarkerSize / 2, MarkerSize * 2, MarkerSize);
        switch (entry->mark) {
        case Mark::Bar:
            canvas.fill(box, BarGrey);
            canvas.frame(box, Ink, Hairline);
            break;
        case Mark::Line:
            canvas.line({box.left(), middle}, {box.right(), middle}, canvas.pen(Ink, LineWidth));
            canvas.fill(
                QRectF(box.center().x() - MarkerSize / 2, box.top(), MarkerSize, MarkerSize), Ink);
            break;
        case Mark::Rule:
            canvas.line({box.left(), middle}, {box.right(), middle},
                        canvas.pen(RuleGrey, RuleWidth, Qt::DashLine));
            break;
        }
        x -= LegendSpacing;
    }
}

// The grid and the left axis's labels at its steps; the line's labels on the right beside
// bars.
void ResponseChart::paintScales(TwipsCanvas &canvas, const QRectF &area, const Frame &frame) const
{
    const QRectF &inside = frame.plot;
    const Axis &left = frame.left;
    // Adding half a step to the limit keeps the top tick despite floating-point drift from the
    // repeated additions. No grid line is drawn at 0, where the bottom axis goes.
    for (double tick = 0; tick <= left.maximum + left.step / 2; tick += left.step) {
        const double y = frame.y(left, tick);
        if (tick > 0)
            canvas.line({inside.left(), y}, {inside.right(), y}, canvas.pen(GridGrey, Hairline));
        canvas.text(
            QRectF(area.left(), y - TickLabelHeight / 2, AxisRoom - TickLabelGap, TickLabelHeight),
            left.label(tick), SmallFont, Qt::AlignRight | Qt::AlignVCenter);
    }
    if (!bars)
        return;
    const Axis &right = frame.right;
    // The right axis gets labels only, so the grid follows the left axis's steps.
    for (double tick = 0; tick <= right.maximum + right.step / 2; tick += right.step)
        canvas.text(QRectF(inside.right() + TickLabelGap,
                           frame.y(right, tick) - TickLabelHeight / 2, AxisRoom - TickLabelGap,
                           TickLabelHeight),
                    right.label(tick), SmallFont, Qt::AlignLeft | Qt::AlignVCenter);
}

// The categories' labels below the plot, as many as have room.
void ResponseChart::paintCategories(TwipsCanvas &canvas, const Frame &frame) const
{
    const TextWrapper small(reportFont(SmallFont));
    double widest = 0;
    for (const QString &label : labels)
        widest = std::max(widest, small.width(label));
    // Labels are thinned to every n-th category so the widest label plus CategoryGap fits. A
    // widest label of 900 twips in 400-twip slots gives ceil(1020/400) = 3, so categories 0, 3, 6
    // and so on are labelled, each in a box three slots wide centred on its category.
    const int every = std::max(1, int(std::ceil((widest + CategoryGap) / frame.slot)));
    for (int category = 0; category < labels.size(); category += every)
        canvas.text(QRectF(centre(frame.plot, category) - frame.slot * every / 2,
                           frame.plot.bottom() + CategoryDrop, frame.slot * every, LabelRoom),
                    labels[category], SmallFont, Qt::AlignHCenter);
}

void ResponseChart::paintBars(TwipsCanvas &canvas, const Frame &frame) const
{
    for (int category = 0; category < bars->values.size(); ++category) {
        // Missing values and values at or below zero draw no bar. Bars are scaled on the left
        // axis, which belongs to them.
        const double value = bars->values[category].value_or(0);
        if (value <= 0)
            continue;
        const double top = frame.y(frame.left, value);
        const QRectF bar(centre(frame.plot, category) - frame.slot * BarShare / 2, top,
                         frame.slot * BarShare, frame.plot.bottom() - top);
        canvas.fill(bar, BarGrey);
        canvas.frame(bar, Ink, Hairline);
    }
}

// The line runs through neighbouring values; a category without one breaks it. Its values are
// marked where the categories have room for the marks.
void ResponseChart::paintLine(TwipsCanvas &canvas, const Frame &frame) const
{
    // The line takes the right axis beside bars and the left axis otherwise.
    const Axis &axis = frame.lineAxis(bars.has_value());
    QList<QPointF> run;
    // A run of a single point draws no segment, only its mark where marks are drawn.
    const auto endRun = [&] {
        if (run.size() > 1)
            canvas.polyline(run, canvas.pen(Ink, LineWidth));
        run.clear();
    };
    // Marks are drawn only in slots of at least 120 twips. A line with one value is always marked,
    // since it has no segment to show it.
    const bool markers = frame.slot >= MarkerSize * 1.5;
    for (int category = 0; category < line.values.size(); ++category) {
        if (!line.values[category]) {
            endRun();
            continue;
        }
        const QPointF point(centre(frame.plot, category), frame.y(axis, *line.values[category]));
        run.append(point);
        if (markers || line.values.size() == 1)
            canvas.fill(QRectF(point.x() - MarkerSize / 2, point.y() - MarkerSize / 2, MarkerSize,
                               MarkerSize),
                        Ink);
    }
    endRun();
}

// The dashed rule, then the axes over everything: the right one only beside bars.
void ResponseChart::paintRuleAndAxes(TwipsCanvas &canvas, const Frame &frame) const
{
    const QRectF &inside = frame.plot;
    if (rule) {
        // The rule is placed on the line's axis, the same one lineAxis fitted to include it.
        const double y = frame.y(frame.lineAxis(bars.has_value()), *rule);
        canvas.line({inside.left(), y}, {inside.right(), y},
                    canvas.pen(RuleGrey, RuleWidth, Qt::DashLine));
    }
    // The axes are drawn last so that bars and the line never cover them.
    canvas.line(inside.bottomLeft(), inside.bottomRight(), canvas.pen(Ink, Hairline));
    canvas.line(inside.bottomLeft(), inside.topLeft(), canvas.pen(Ink, Hairline));
    if (bars)
        canvas.line(inside.bottomRight(), inside.topRight(), canvas.pen(Ink, Hairline));
}

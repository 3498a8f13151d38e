/*
 * Turns a computed Response Times report into the blocks of its printed pages, as tables of
 * figures and charts. The constructor fixes their order and holds the figures. `height` and
 * `paint` act on a block by whichever kind it holds, a table or a chart of a fixed height. A chart
 * is built afresh from the figures by `chart` each time it is painted or its plot is asked for, so
 * `paint` and `plot` place it in the same rectangle.
 */
#include "responsetimesblocks.h"

#include "responsetimestext.h"

#include <QLocale>

#include <cmath>

namespace {

using Column = FigureTable::Column;
using namespace ResponseTimesText;

// This is added to a chart block's height, so the next block starts lower.
constexpr double ChartSpacing = 300; // below a chart

// The rows of the headline: a figure of this period, of the one before, and the change.
QList<QStringList> headlineRows(const ResponseTimes &report)
{
    const ResponseGroup &now = report.current.calls;
    const ResponseGroup &before = report.previous.calls;
    // Each row's `value` is applied to both periods; `change` gives the last column.
    const auto row = [&](const QString &figure, auto value, auto change) {
        return QStringList{figure, value(now), value(before), change()};
    };
    // A duration is shown only for a period with answered calls. Its change is shown only when
    // both periods have some.
    const auto durations = [&](const QString &figure, qint64 ResponseGroup::*member) {
        return row(
            figure,
            [member](const ResponseGroup &g) { return g.answered ? duration(g.*member) : None; },
            [&] {
                return now.answered && before.answered
                           ? signedDuration(now.*member - before.*member)
                           : None;
            });
    };
    // A count's change is always shown, since a period without calls adds nothing to it.
    const auto counts = [&](const QString &figure, qint64 ResponseGroup::*member) {
        return row(
            figure,
            [member](const ResponseGroup &g) {
                return g.answered ? countAndShare(g.*member, g.answered) : None;
            },
            [&] { return signedCount(now.*member - before.*member); });
    };
    // Means are rounded to whole seconds. The change is taken between these rounded means, so it
    // equals the difference of the two figures shown.
    const auto mean = [](const ResponseGroup &g) {
        return g.answered ? duration(std::llround(g.meanSeconds())) : None;
    };
    return {
        row(
            QStringLiteral("Calls answered"),
            [](const ResponseGroup &g) { return QString::number(g.answered); },
            [&] { return signedCount(now.answered - before.answered); }),
        durations(QStringLiteral("Median response"), &ResponseGroup::medianSeconds),
        row(QStringLiteral("Mean response"), mean,
            [&] {
                return now.answered && before.answered
                           ? signedDuration(std::llround(now.meanSeconds()) -
                                            std::llround(before.meanSeconds()))
                           : None;
            }),
        durations(QStringLiteral("90th percentile response"), &ResponseGroup::percentile90Seconds),
        row(
            QStringLiteral("Answered within the target (%1)")
                .arg(duration(report.settings.targetSeconds)),
            [](const ResponseGroup &g) {
                return g.answered ? shareAndCount(g.withinTarget, g.answered) : None;
            },
            [&] {
                // The change of a share is the difference in percentage points.
                return now.answered && before.answered
                           ? signedPoints(now.withinTargetPercent() - before.withinTargetPercent())
                           : None;
            }),
        counts(QStringLiteral("Over 5 minutes"), &ResponseGroup::overFiveMinutes),
        counts(QStringLiteral("Over 15 minutes"), &ResponseGroup::overFifteenMinutes),
        durations(QStringLiteral("Longest response"), &ResponseGroup::longestSeconds),
        row(QStringLiteral("The longest call"), longestCall, [] { return QString(); }),
        QStringList{QStringLiteral("Still open, not counted"),
                    QString::number(report.current.stillOpen),
                    QString::number(report.previous.stillOpen),
                    signedCount(report.current.stillOpen - report.previous.stillOpen)},
        QStringList{QStringLiteral("Without a length, not counted"),
                    QString::number(report.current.withoutLength),
                    QString::number(report.previous.withoutLength),
                    signedCount(report.current.withoutLength - report.previous.withoutLength)},
    };
}

// The cells follow the order of the columns in `rooms`.
QList<QStringList> roomRows(const QList<ResponseGroup> &rooms)
{
    QList<QStringList> rows;
    for (const ResponseGroup &room : rooms)
        rows.append({room.label, room.name, QString::number(room.answered),
                     duration(room.totalSeconds), QString::number(room.overTarget()),
                     duration(room.medianSeconds), duration(room.longestSeconds)});
    return rows;
}

// A group without answered calls gives no value rather than 0, even for the count bars, so the
// chart leaves a gap there.
template <typename Groups> QList<std::optional<double>> values(const Groups &groups, auto value)
{
    QList<std::optional<double>> result;
    for (const ResponseGroup &group : groups)
        result.append(group.answered ? std::optional<double>(value(group)) : std::nullopt);
    return result;
}

// The counts are drawn as bars on the left axis and the medians as a line on the right axis.
template <typename Groups>
ResponseChart callsAndMedians(const QString &title, const Groups &groups, QStringList labels)
{
    ResponseChart chart;
    chart.title = title;
    chart.labels = std::move(labels);
    chart.bars = ResponseChart::Series{
        QStringLiteral("Calls answered"), ResponseChart::Scale::Count,
        values(groups, [](const ResponseGroup &g) { return double(g.answered); })};
    chart.line = {QStringLiteral("Median response"), ResponseChart::Scale::Seconds,
                  values(groups, [](const ResponseGroup &g) { return double(g.medianSeconds); })};
    chart.emptyText = NoneAnswered;
    return chart;
}

} // namespace

// The blocks appear on the page in this order. Chart heights are in twips, and `block` finds a
// chart by searching this list.
ResponseTimesBlocks::ResponseTimesBlocks(ResponseTimes figures) : m_figures(std::move(figures))
{
    m_blocks.emplace_back(summary());
    m_blocks.emplace_back(headline());
    m_blocks.emplace_back(ChartBlock{Chart::PerDay, 3400});
    m_blocks.emplace_back(ChartBlock{Chart::ByHour, 3400});
    m_blocks.emplace_back(ChartBlock{Chart::ByWeekday, 3000});
    m_blocks.emplace_back(ChartBlock{Chart::ByShift, 3000});
    m_blocks.emplace_back(rooms(QStringLiteral("Call points with the most total response time"),
                                m_figures.mostWaiting, NoneAnswered));
    m_blocks.emplace_back(rooms(QStringLiteral("Call points with the most calls over the target"),
                                m_figures.mostOverTarget,
                                QStringLiteral("No call was answered later than the target.")));
}

FigureTable ResponseTimesBlocks::summary() const
{
    const ResponseSettings &settings = m_figures.settings;
    QString text =
        QStringLiteral("A call's response time is its length, from its start to its end, for the "
                       "calls that started in the period and have ended; a call belongs to the "
                       "hour, weekday and shift in which it started. Target: %1 (%2 seconds)")
            .arg(duration(settings.targetSeconds))
            .arg(settings.targetSeconds);
    // A goal of 0 means no goal, so the summary does not mention one.
    if (settings.goalPercent > 0)
        text +=
            QStringLiteral("; goal: %1% of the calls within the target").arg(settings.goalPercent);
    text += QStringLiteral(". Shifts: %1.\nCompared with the period before: %2 to %3.")
                .arg(settings.shifts.text(), dateTime(m_figures.previous.range.from),
                     dateTime(m_figures.previous.range.to));
    // The summary ends by saying that no call was answered when the period has none.
    if (m_figures.current.calls.answered == 0)
        text += QLatin1Char('\n') + NoneAnswered;
    // The summary is a table with no title, columns or rows, only its text.
    return FigureTable(QString(), {}, {}, text, Width);
}

FigureTable ResponseTimesBlocks::headline() const
{
    return FigureTable(
        QStringLiteral("Headline"),
        {{QStringLiteral("Figure"), 2500},
         {QStringLiteral("This period"), 2600},
         {QStringLiteral("Period before"), 2600},
         {QStringLiteral("Change"), 1300}},
        headlineRows(m_figures),
        QStringLiteral("Median and 90th percentile by nearest rank: of the n response times in "
                       "ascending order, the one at position n / 2 (the median) and 0.9 × n (the "
                       "90th percentile), each rounded up to a whole position. Calls still open "
                       "and calls that ended at or before their start are counted here but left "
                       "out of every other figure."),
        Width);
}

FigureTable ResponseTimesBlocks::rooms(const QString &title, const QList<ResponseGroup> &rooms,
                                       const QString &none) const
{
    // The `none` text is shown only when the list is empty.
    return FigureTable(title,
                       {{QStringLiteral("Call Point"), 1000},
                        {QStringLiteral("Name"), 2600},
                        {QStringLiteral("Calls"), 900, Qt::AlignRight},
                        {QStringLiteral("Total response"), 1300, Qt::AlignRight},
                        {QStringLiteral("Over target"), 1100, Qt::AlignRight},
                        {QStringLiteral("Median"), 1000, Qt::AlignRight},
                        {QStringLiteral("Longest"), 1100, Qt::AlignRight}},
                       roomRows(rooms), rooms.isEmpty() ? none : QString(), Width);
}

// Tables measure their own height, while charts take their fixed height plus the spacing.
int ResponseTimesBlocks::height(int block) const
{
    const Block &drawn = m_blocks[size_t(block)];
    if (const auto *table = std::get_if<FigureTable>(&drawn))
        return table->height();
    return int(std::get<ChartBlock>(drawn).height + ChartSpacing);
}

void ResponseTimesBlocks::paint(TwipsCanvas &canvas, int block) const
{
    const Block &drawn = m_blocks[size_t(block)];
    if (const auto *table = std::get_if<FigureTable>(&drawn)) {
        table->paint(canvas);
        return;
    }
    const ChartBlock &chartBlock = std::get<ChartBlock>(drawn);
    // The chart is drawn within a rectangle at the origin, `Width` wide and as high as its block.
    chart(chartBlock.chart).paint(canvas, QRectF(0, 0, Width, chartBlock.height));
}

int ResponseTimesBlocks::block(Chart which) const
{
    for (size_t index = 0; index < m_blocks.size(); ++index) {
        const auto *chartBlock = std::get_if<ChartBlock>(&m_blocks[index]);
        if (chartBlock && chartBlock->chart == which)
            return int(index);
    }
    // -1 means no block holds this chart.
    return -1;
}

QRectF ResponseTimesBlocks::plot(Chart which) const
{
    // The constructor adds one block for each of the four charts `chart` builds.
    const ChartBlock &chartBlock = std::get<ChartBlock>(m_blocks[size_t(block(which))]);
    return chart(which).plot(QRectF(0, 0, Width, chartBlock.height));
}

ResponseChart ResponseTimesBlocks::chart(Chart which) const
{
    const ResponseTimes &report = m_figures;
    switch (which) {
    // The day labels are read back from their ISO text and written as, for example, "5 Dec" in the
    // C locale.
    case Chart::PerDay: {
        ResponseChart chart;
        chart.title = QStringLiteral("Share answered within the target (%1), per day")
                          .arg(duration(report.settings.targetSeconds));
        for (const ResponseGroup &day : report.days)
            chart.labels.append(QLocale::c().toString(QDate::fromString(day.label, Qt::ISODate),
                                                      QStringLiteral("d MMM")));
        chart.line = {
            QStringLiteral("Within the target"), ResponseChart::Scale::Percent,
            values(report.days, [](const ResponseGroup &g) { return g.withinTargetPercent(); })};
        // The dashed rule is drawn only when a goal is set. It sits on the percent axis of the
        // line.
        if (report.settings.goalPercent > 0) {
            chart.rule = report.settings.goalPercent;
            chart.ruleName = QStringLiteral("Goal %1%").arg(report.settings.goalPercent);
        }
        chart.emptyText = NoneAnswered;
        return chart;
    }
    case Chart::ByHour: {
        QStringList hours;
        // The hours are labelled "0" to "23".
        for (int hour = 0; hour < 24; ++hour)
            hours.append(QString::number(hour));
        return callsAndMedians(QStringLiteral("Calls and median response by hour of day"),
                               report.hours, hours);
    }
    case Chart::ByWeekday: {
        QStringList days;
        // Short day names from 1, Monday, to 7, in the same order as the report's weekdays.
        for (int day = 1; day <= 7; ++day)
            days.append(QLocale::c().dayName(day, QLocale::ShortFormat));
        return callsAndMedians(QStringLiteral("Calls and median response by weekday"),
                               report.weekdays, days);
    }
    case Chart::ByShift: {
        QStringList shifts;
        // "Outside the shifts" gets a label only when `finish` kept that group.
        for (const ResponseGroup &shift : report.shifts)
            shifts.append(shift.label);
        return callsAndMedians(QStringLiteral("Calls and median response by shift"), report.shifts,
                               shifts);
    }
    }
    // A value outside the switch gives an empty chart.
    return {};
}

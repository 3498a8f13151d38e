// The tables of the Response Times report as its CSV file holds them: whole seconds, shares
// in percent to one decimal, plain headings, a blank line between tables.
#include "responsetimesblocks.h"

#include <cmath>

namespace {

// Counts of calls and lengths in seconds both go out as whole numbers, so the CSV shows no
// decimals for them.
QVariant seconds(qint64 value)
{
    return QVariant::fromValue(value);
}

// Rounds a share to one decimal: 87.46 becomes 874.6, rounds to 875 and gives 87.5.
QVariant percent(double value)
{
    return std::round(value * 10) / 10;
}

// A figure of a group that has one only when the group has answered calls.
QVariant ifAnswered(const ResponseGroup &group, const QVariant &value)
{
    // An empty QVariant leaves the cell blank, so a group without answered calls shows nothing
    // instead of a zero median or share.
    return group.answered ? value : QVariant();
}

// Each row is figure, this period, period before, change. The member pointer picks the field a row
// reads.
QList<QVariantList> headlineLines(const ResponseTimes &report)
{
    const ResponseGroup &now = report.current.calls;
    const ResponseGroup &before = report.previous.calls;
    const bool both = now.answered && before.answered;
    // Counts are written even when nothing was answered, since zero is a real count; their change
    // is always filled in.
    const auto counted = [&](const QString &figure, qint64 ResponseGroup::*member) {
        return QVariantList{figure, seconds(now.*member), seconds(before.*member),
                            seconds(now.*member - before.*member)};
    };
    // Figures ranked over answered calls are blank for a period without answers, and their change
    // is given only when both periods have some.
    const auto ranked = [&](const QString &figure, qint64 ResponseGroup::*member) {
        return QVariantList{figure, ifAnswered(now, seconds(now.*member)),
                            ifAnswered(before, seconds(before.*member)),
                            both ? seconds(now.*member - before.*member) : QVariant()};
    };
    // The mean is rounded to whole seconds before the change is taken, so the change matches the
    // shown figures: means of 12.6 and 10.4 print as 13 and 10 with a change of 3.
    const auto mean = [](const ResponseGroup &group) {
        return ifAnswered(group, seconds(std::llround(group.meanSeconds())));
    };
    return {
        {QStringLiteral("From"), report.current.range.from, report.previous.range.from, {}},
        {QStringLiteral("To"), report.current.range.to, report.previous.range.to, {}},
        {QStringLiteral("Target (seconds)"),
         report.settings.targetSeconds,
         report.settings.targetSeconds,
         {}},
        counted(QStringLiteral("Calls answered"), &ResponseGroup::answered),
        ranked(QStringLiteral("Median response (seconds)"), &ResponseGroup::medianSeconds),
        {QStringLiteral("Mean response (seconds)"), mean(now), mean(before),
         both ? seconds(std::llround(now.meanSeconds()) - std::llround(before.meanSeconds()))
              : QVariant()},
        ranked(QStringLiteral("90th percentile response (seconds)"),
               &ResponseGroup::percentile90Seconds),
        counted(QStringLiteral("Within target"), &ResponseGroup::withinTarget),
        {QStringLiteral("Within target (%)"), ifAnswered(now, percent(now.withinTargetPercent())),
         ifAnswered(before, percent(before.withinTargetPercent())),
         both ? percent(now.withinTargetPercent() - before.withinTargetPercent()) : QVariant()},
        counted(QStringLiteral("Over 5 minutes"), &ResponseGroup::overFiveMinutes),
        counted(QStringLiteral("Over 15 minutes"), &ResponseGroup::overFifteenMinutes),
        ranked(QStringLiteral("Longest response (seconds)"), &ResponseGroup::longestSeconds),
        {QStringLiteral("Longest call: call point"),
         now.longestCallPoint,
         before.longestCallPoint,
         {}},
        {QStringLiteral("Longest call: start"),
         ifAnswered(now, now.longestStart),
         ifAnswered(before, before.longestStart),
         {}},
        {QStringLiteral("Still open (not counted)"), seconds(report.current.stillOpen),
         seconds(report.previous.stillOpen),
         seconds(report.current.stillOpen - report.previous.stillOpen)},
        {QStringLiteral("Without a length (not counted)"), seconds(report.current.withoutLength),
         seconds(report.previous.withoutLength),
         seconds(report.current.withoutLength - report.previous.withoutLength)},
    };
}

// Works for any container of ResponseGroup, so days, hours, weekdays and shifts share it. The
// columns follow groupHeadings in order; counts and the total are always written, and the rest are
// blank for a group without answers.
template <typename Groups> QList<QVariantList> groupRows(const Groups &groups)
{
    QList<QVariantList> rows;
    for (const ResponseGroup &group : groups)
        rows.append({group.label, seconds(group.answered), seconds(group.withinTarget),
                     ifAnswered(group, percent(group.withinTargetPercent())),
                     seconds(group.overTarget()), ifAnswered(group, seconds(group.medianSeconds)),
                     ifAnswered(group, seconds(group.percentile90Seconds)),
                     ifAnswered(group, seconds(group.longestSeconds)),
                     seconds(group.totalSeconds)});
    return rows;
}

// Only the first heading changes between the group tables, since it names the label column.
QVariantList groupHeadings(const QString &first)
{
    return {first,
            QStringLiteral("Calls answered"),
            QStringLiteral("Within target"),
            QStringLiteral("Within target (%)"),
            QStringLiteral("Over target"),
            QStringLiteral("Median response (seconds)"),
            QStringLiteral("90th percentile response (seconds)"),
            QStringLiteral("Longest response (seconds)"),
            QStringLiteral("Total response (seconds)")};
}

// Columns follow RoomHeadings: label, name, answered, total, over target, median, longest.
QList<QVariantList> roomRows(const QList<ResponseGroup> &rooms)
{
    QList<QVariantList> rows;
    for (const ResponseGroup &room : rooms)
        rows.append({room.label, room.name, seconds(room.answered), seconds(room.totalSeconds),
                     seconds(room.overTarget()), seconds(room.medianSeconds),
                     seconds(room.longestSeconds)});
    return rows;
}

// Shared by both call point tables, which have the same columns.
const QVariantList RoomHeadings = {QStringLiteral("Call point"),
                                   QStringLiteral("Name"),
                                   QStringLiteral("Calls answered"),
                                   QStringLiteral("Total response (seconds)"),
                                   QStringLiteral("Over target"),
                                   QStringLiteral("Median response (seconds)"),
                                   QStringLiteral("Longest response (seconds)")};

} // namespace

// Writes the tables in a fixed order, each as a title line, a headings line and its rows, from
// m_figures alone.
QList<QVariantList> ResponseTimesBlocks::csvLines() const
{
    const ResponseTimes &report = m_figures;
    QList<QVariantList> lines;
    const auto table = [&lines](const QString &title, const QVariantList &headings,
                                const QList<QVariantList> &rows) {
        // The blank line goes only before a table that follows another, so the file does not start
        // with an empty line.
        if (!lines.isEmpty())
            lines.append(QVariantList());
        lines.append({title});
        lines.append(headings);
        lines += rows;
    };
    table(QStringLiteral("Headline"),
          {QStringLiteral("Figure"), QStringLiteral("This period"), QStringLiteral("Period before"),
           QStringLiteral("Change")},
          headlineLines(report));
    table(QStringLiteral("Per day"), groupHeadings(QStringLiteral("Day")), groupRows(report.days));
    table(QStringLiteral("Per hour of day"), groupHeadings(QStringLiteral("Hour")),
          groupRows(report.hours));
    table(QStringLiteral("Per weekday"), groupHeadings(QStringLiteral("Weekday")),
          groupRows(report.weekdays));
    table(QStringLiteral("Per shift"), groupHeadings(QStringLiteral("Shift")),
          groupRows(report.shifts));
    table(QStringLiteral("Call points with the most total response time"), RoomHeadings,
          roomRows(report.mostWaiting));
    table(QStringLiteral("Call points with the most calls over the target"), RoomHeadings,
          roomRows(report.mostOverTarget));
    return lines;
}

/*
 * Builds each report's banded layout as plain data, measured in twips. layout() names the five
 * sections, fill() gives a section its height and controls, and the small factories label, field,
 * function and rule build the controls. The CSV columns come last, from under(), which finds a
 * page header label by name, so a report must fill its page header before it sets its columns.
 * withStationColumn takes a finished layout by value and returns it widened, with a Station column
 * first and the other controls shifted to make room.
 */
#include "reportlayout.h"

#include <algorithm>

namespace {

using Kind = ReportControl::Kind;

// Regular is ReportFont's defaults; Bold and Heading repeat its family and change only the weight
// or size.
const ReportFont Regular{};
const ReportFont Bold{QStringLiteral("Arial"), 8.25, true};
const ReportFont Heading{QStringLiteral("Arial"), 21.75, true};
const ReportFont Tahoma{QStringLiteral("Tahoma"), 8.25, false};
const ReportFont TahomaBold{QStringLiteral("Tahoma"), 8.25, true};
constexpr Qt::Alignment Centred = Qt::AlignHCenter;
constexpr Qt::Alignment Right = Qt::AlignRight;

// Braced initialisation follows ReportControl's field order (name, kind, twips, text, font,
// alignment, format), so reordering that struct silently breaks every factory here.
ReportControl label(const char *name, QRect twips, const QString &text,
                    const ReportFont &font = Regular, Qt::Alignment alignment = Qt::AlignLeft)
{
    return {QLatin1String(name), Kind::Label, twips, text, font, alignment, {}};
}

// A field's text is its column's name; it is always left-aligned, and its format stays empty
// unless a date-time format is passed, as Application Activity does.
ReportControl field(const char *name, QRect twips, const char *column,
                    const ReportFont &font = Regular, const QString &format = {})
{
    return {QLatin1String(name), Kind::Field, twips, QLatin1String(column), font,
            Qt::AlignLeft,       format};
}

// The kind picks Count, DistinctCount or Sum, and the text names the column it works over; the
// font and alignment are always Regular and left.
ReportControl function(const char *name, Kind kind, QRect twips, const char *column)
{
    return {QLatin1String(name), kind, twips, QLatin1String(column), Regular, Qt::AlignLeft, {}};
}

// A rule has no text; its height (15 or 20 twips here) is the drawn line's thickness.
ReportControl rule(const char *name, QRect twips)
{
    return {QLatin1String(name), Kind::Rule, twips, {}, Regular, Qt::AlignLeft, {}};
}

const QString Product = QStringLiteral("Corvalo");
const QString PageNumber = QStringLiteral("%p of %P");
// Room for the widest page numbers a report can have, ten digits each: "2147483647 of
// 2147483647". 1125 twips wrapped five digits onto a second line.
constexpr int PageNumberWidth = 2700;
const QString ReportingDates = QStringLiteral("Reporting Dates:");
// The date and time a report was printed, on one line: 1695 twips held too little for them.
constexpr int PrintedWidth = 3000;

// The page number, right-aligned to end at `right` as designed.
ReportControl pageNumber(int right, int top)
{
    // The control ends at `right`: for right 8370 it starts at 8370 - 2700 = 5670 and is 255 twips
    // high.
    return label("lblPageNumber", {right - PageNumberWidth, top, PageNumberWidth, 255}, PageNumber,
                 Regular, Right);
}

// Only the names are set here; every section keeps height 0 and no controls until fill() gives
// them. The detail section is named after the data member, as in "cmdCallActivity_Detail".
ReportLayout layout(const char *name, const char *caption, const char *dataMember, int width)
{
    ReportLayout result;
    result.name = QLatin1String(name);
    result.windowCaption = QLatin1String(caption);
    result.dataMember = QLatin1String(dataMember);
    result.width = width;
    result.section(ReportSection::ReportHeader).name = QStringLiteral("ReportHeader");
    result.section(ReportSection::PageHeader).name = QStringLiteral("PageHeader");
    result.section(ReportSection::Detail).name = result.dataMember + QStringLiteral("_Detail");
    result.section(ReportSection::PageFooter).name = QStringLiteral("PageFooter");
    result.section(ReportSection::ReportFooter).name = QStringLiteral("ReportFooter");
    return result;
}

// Any controls the section already had are replaced, not added to.
void fill(ReportLayout &report, ReportSection::Kind kind, int height,
          std::vector<ReportControl> controls)
{
    report.section(kind).height = height;
    report.section(kind).controls = std::move(controls);
}

// A column of the rows as the report's CSV holds it, headed as the page header heads it;
// `suffix` tells a second form of a column apart.
ReportColumn under(ReportLayout &report, const char *label, const char *column,
                   const QString &suffix = {})
{
    // The label must exist in the page header: control() gives null for an unknown name and its
    // result is used without a check. For "Label4" with InSeconds the heading becomes "Response
    // Time (seconds)".
    const ReportControl *heading =
        report.section(ReportSection::PageHeader).control(QLatin1String(label));
    return {heading->text + suffix, QLatin1String(column)};
}

const QString InSeconds = QStringLiteral(" (seconds)");

// A linear search: the first item with the name wins, and null means none matched.
template <typename Item, typename Items> Item *named(Items &items, const QString &name)
{
    for (Item &candidate : items) {
        if (candidate.name == name)
            return &candidate;
    }
    return nullptr;
}

} // namespace

// The pointer aims into the controls vector, so adding a control can reallocate it and leave the
// pointer dangling.
ReportControl *ReportSection::control(const QString &controlName)
{
    return named<ReportControl>(controls, controlName);
}

namespace ReportLayouts {

// The call point column is as wide as the statistics' (990 twips broke common names inside a
// word); the width comes from the call type column beside it, which holds two letters.
ReportLayout callActivity()
{
    ReportLayout report =
        layout("rptCallActivity", "Report - Call Activity", "cmdCallActivity", 8595);
    fill(report, ReportSection::ReportHeader, 2055,
         {label("lblHeading", {567, 0, 7575, 570}, QStringLiteral("Call Point Activity"), Heading,
                Centred),
          label("lblReportDetails", {558, 1395, 7590, 570}, ReportingDates, Bold),
          label("Label5", {567, 567, 7575, 255}, Product, Regular, Centred)});
    fill(report, ReportSection::PageHeader, 1170,
         {label("lblAdditionalDetail", {585, 105, 7560, 330}, {}),
          label("Label6", {450, 705, 1200, 240}, QStringLiteral("Call Point"), TahomaBold),
          label("Label1", {1680, 705, 1000, 240}, QStringLiteral("Assist Type"), Bold),
          label("Label2", {2715, 705, 1920, 240}, QStringLiteral("Call Start"), Bold),
          label("Label3", {4860, 705, 1905, 240}, QStringLiteral("Call End"), Bold),
          label("Label4", {7020, 705, 1470, 240}, QStringLiteral("Response Time"), Bold),
          rule("Shape1", {450, 1005, 8000, 15})});
    fill(report, ReportSection::Detail, 270,
         {field("txtCallPoint", {450, 0, 1200, 240}, "CallPoint", Tahoma),
          field("txtCallCode", {1680, 0, 1000, 240}, "CallCode"),
          field("txtCallStart", {2715, 0, 2070, 240}, "CallStart"),
          field("txtCallEnd", {4860, 0, 2055, 240}, "CallEnd"),
          field("txtTotalTimeLength", {7020, 0, 1440, 240}, "TotalTimeLength")});
    fill(report, ReportSection::PageFooter, 855,
         {label("Label7", {60, 435, PrintedWidth, 255}, QStringLiteral("%d %t")),
          pageNumber(8370, 465), rule("Shape2", {555, 390, 7800, 15})});
    // Count gives the number of rows, shown under the "Total Calls" caption.
    fill(report, ReportSection::ReportFooter, 1722,
         {label("Label8", {1635, 630, 1035, 240}, QStringLiteral("Total Calls"), Bold, Right),
          function("fncCount", Kind::Count, {2715, 630, 1140, 240}, "CallPointCode"),
          rule("Shape3", {1665, 555, 1995, 15})});
    // "Label4" heads two columns: the duration as stored, then its whole seconds under "Response
    // Time (seconds)".
    report.columns = {
        under(report, "Label6", "CallPoint"),       under(report, "Label1", "CallCode"),
        under(report, "Label2", "CallStart"),       under(report, "Label3", "CallEnd"),
        under(report, "Label4", "TotalTimeLength"), under(report, "Label4", "Seconds", InSeconds)};
    return report;
}

ReportLayout callStatistics()
{
    ReportLayout report =
        layout("rptCallStatistics", "Report - Call Statistics", "cmdCallStatistics", 8730);
    // Here lblAdditionalDetail sits in the report header, not the page header as in Call Activity.
    fill(report, ReportSection::ReportHeader, 2835,
         {label("lblHeading", {567, 0, 7578, 570}, QStringLiteral("Call Point Statistics"), Heading,
                Centred),
          label("lblReportDetails", {558, 1395, 7587, 570}, ReportingDates, Bold),
          label("Label5", {567, 567, 7578, 255}, Product, Regular, Centred),
          label("lblAdditionalDetail", {570, 2130, 7560, 330}, {})});
    fill(report, ReportSection::PageHeader, 510,
         {label("Label1", {225, 60, 1200, 240}, QStringLiteral("Call Point"), Bold),
          label("Label6", {1590, 60, 1140, 240}, QStringLiteral("Assist Type"), Bold),
          label("Label4", {2940, 60, 1380, 240}, QStringLiteral("Number of Calls"), Bold),
          label("Label2", {4500, 60, 1845, 240}, QStringLiteral("Total Response Time"), Bold),
          label("Label3", {6525, 60, 2085, 240}, QStringLiteral("Average Response Time"), Bold),
          rule("Shape1", {255, 375, 8300, 15})});
    fill(report, ReportSection::Detail, 255,
         {field("txtCallPoint", {225, 0, 1200, 240}, "CallPoint"),
          field("txtCallCode", {1590, 0, 1140, 240}, "CallCode"),
          field("txtCountOfTransID", {2940, 0, 1380, 240}, "CountOfTransID"),
          field("txtTotalTimeLength", {4500, 0, 1845, 240}, "TotalTimeLength"),
          field("txtAverageCall", {6525, 0, 2085, 240}, "AverageCall")});
    fill(report, ReportSection::PageFooter, 735,
         {label("Label7", {120, 390, PrintedWidth, 255}, QStringLiteral("%d %t")),
          pageNumber(7860, 420), rule("Shape2", {615, 345, 6795, 15})});
    // Despite its name, fncCount is a Sum: each row already carries a count of calls, so the total
    // adds those counts. Function1 counts the different call points, with ASCII case ignored.
    fill(report, ReportSection::ReportFooter, 1392,
         {label("Label8", {900, 615, 2040, 240}, QStringLiteral("Total Calls"), Bold, Right),
          function("fncCount", Kind::Sum, {2985, 615, 1140, 240}, "CountOfTransID"),
          rule("Shape3", {1935, 540, 1995, 15}),
          label("Label9", {900, 915, 2040, 240}, QStringLiteral("Total Call Points"), Bold, Right),
          function("Function1", Kind::DistinctCount, {2985, 915, 1140, 240}, "CallPoint")});
    // Each duration is followed by its whole seconds form, headed by the same label plus "
    // (seconds)".
    report.columns = {under(report, "Label1", "CallPoint"),
                      under(report, "Label6", "CallCode"),
                      under(report, "Label4", "CountOfTransID"),
                      under(report, "Label2", "TotalTimeLength"),
                      under(report, "Label2", "Seconds", InSeconds),
                      under(report, "Label3", "AverageCall"),
                      under(report, "Label3", "AverageCallWholeSeconds", InSeconds)};
    return report;
}

ReportLayout applicationActivity()
{
    ReportLayout report = layout("rptApplicationActivity", "Report - Application Activity",
                                 "cmdApplicationActivity", 7995);
    fill(report, ReportSection::ReportHeader, 2070,
         {label("lblHeading", {1134, 0, 5676, 570}, QStringLiteral("Application Activity"), Heading,
                Centred),
          label("lblReportDetails", {1125, 1395, 5700, 570}, ReportingDates, Bold),
          label("Label4", {1134, 567, 5669, 258}, Product, Regular, Centred)});
    fill(report, ReportSection::PageHeader, 660,
         {label("Label2", {570, 285, 2265, 240}, QStringLiteral("Activity Date/Time"), Bold),
          label("Label1", {3975, 285, 2835, 240}, QStringLiteral("System Activity"), Bold),
          rule("Shape1", {567, 567, 6800, 20})});
    // The format affects only the drawn field; the CSV writes this column's dates in their stored
    // form.
    fill(report, ReportSection::Detail, 255,
         {field("txtTimeDateStamp", {567, 0, 3402, 240}, "TimeDateStamp", Regular,
                QStringLiteral("ddd, dd-MMM-yyyy HH:mm:ss")),
          field("txtAction", {3969, 0, 2841, 240}, "Action")});
    fill(report, ReportSection::PageFooter, 540,
         {label("Label3", {90, 195, PrintedWidth, 255}, QStringLiteral("%d - %t")),
          pageNumber(7830, 225), rule("Shape2", {585, 150, 6800, 20})});
    fill(report, ReportSection::ReportFooter, 1092,
         {label("Label5", {1095, 585, 2835, 240}, QStringLiteral("Total Count: "), Bold, Right),
          function("fncCount", Kind::Count, {3975, 585, 1140, 240}, "Action"),
          rule("Shape3", {2925, 510, 1995, 15})});
    report.columns = {under(report, "Label2", "TimeDateStamp"), under(report, "Label1", "Action")};
    return report;
}

ReportLayout callPoints()
{
    ReportLayout report = layout("rptCallPoints", "Report - Call Points", "cmdCallPoints", 7980);
    fill(report, ReportSection::ReportHeader, 2310,
         {label("lblHeading", {567, 0, 6803, 570}, QStringLiteral("Call Point List"), Heading,
                Centred),
          label("lblReportDetails", {558, 1395, 6812, 570}, ReportingDates, Bold),
          label("Label4", {567, 567, 6803, 255}, Product, Regular, Centred)});
    fill(report, ReportSection::PageHeader, 483,
         {label("Label1", {1140, 135, 1290, 240}, QStringLiteral("Call Point ID"), Bold),
          label("Label2", {3405, 135, 1695, 240}, QStringLiteral("Display Call Point As"), Bold),
          rule("Shape1", {555, 435, 6795, 15})});
    fill(report, ReportSection::Detail, 270,
         {field("txtValue", {1134, 0, 1440, 240}, "Value"),
          field("txtDisplayValue", {3402, 0, 3401, 240}, "DisplayValue")});
    fill(report, ReportSection::PageFooter, 588,
         {label("Label3", {90, 195, PrintedWidth, 255}, QStringLiteral("%d - %t")),
          pageNumber(7830, 225), rule("Shape2", {585, 150, 6800, 20})});
    fill(report, ReportSection::ReportFooter, 1392,
         {label("Label5", {528, 585, 2835, 240}, QStringLiteral("Total Count: "), Bold, Right),
          function("fncCount", Kind::Count, {3408, 585, 1140, 240}, "ID"),
          rule("Shape3", {2358, 510, 1995, 15})});
    report.columns = {under(report, "Label1", "Value"), under(report, "Label2", "DisplayValue")};
    return report;
}

// The detail section must have at least one control, as the leftmost one is found and dereferenced
// without a check.
ReportLayout withStationColumn(ReportLayout report)
{
    constexpr int StationWidth = 1500;
    constexpr int Gap = 60;
    constexpr int HalfInch = 720;
    const QString station = QStringLiteral("Station");
    ReportSection &detail = report.section(ReportSection::Detail);
    ReportSection &header = report.section(ReportSection::PageHeader);
    const ReportControl &first =
        *std::min_element(detail.controls.begin(), detail.controls.end(),
                          [](const ReportControl &a, const ReportControl &b) {
                              return a.twips.left() < b.twips.left();
                          });
    // The Station column takes the leftmost detail control's left edge, top and height, and is
    // 1440 twips wide, leaving a 60-twip gap before the shifted column. In Call Activity it spans
    // 450 to 1890, and CallPoint moves to 1950.
    const QRect column(first.twips.left(), first.twips.top(), StationWidth - Gap,
                       first.twips.height());
    // The columns, and the totals under them, move right; the rules grow to span them; the
    // report's heading moves by half, to stay over their middle.
    int headingTop = -1;
    // headingTop takes the top of the last heading label moved; it stays -1 if the page header
    // holds nothing but rules and lblAdditionalDetail.
    for (ReportControl &control : header.controls) {
        if (control.kind == Kind::Rule) {
            // In Call Activity, Shape1 grows from 8000 to 9500 twips.
            control.twips.setWidth(control.twips.width() + StationWidth);
        } else if (control.name != QLatin1String("lblAdditionalDetail")) {
            headingTop = control.twips.top();
            control.twips.translate(StationWidth, 0);
        }
    }
    for (ReportSection::Kind kind : {ReportSection::Detail, ReportSection::ReportFooter}) {
        for (ReportControl &control : report.section(kind).controls)
            control.twips.translate(StationWidth, 0);
    }
    // A half shift of 750 twips keeps the report's heading centred over the widened columns.
    for (ReportControl &control : report.section(ReportSection::ReportHeader).controls)
        control.twips.translate(StationWidth / 2, 0);
    // The page number, right-aligned, moves the full width to stay at the right edge; the
    // left-aligned printed date stays where it is.
    for (ReportControl &control : report.section(ReportSection::PageFooter).controls) {
        if (control.kind == Kind::Rule)
            control.twips.setWidth(control.twips.width() + StationWidth);
        else if (control.alignment & Qt::AlignRight)
            control.twips.translate(StationWidth, 0);
    }
    // `column` was copied out of `first` before these push_backs, which may reallocate the detail
    // controls and leave `first` dangling.
    header.controls.push_back(
        label("lblStation", QRect(column.left(), headingTop, column.width(), column.height()),
              station, Bold));
    detail.controls.push_back(field("txtStation", column, "Station"));
    // A distinct count's column name gains the prefix, so "CallPoint" becomes "StationCallPoint".
    for (ReportSection &section : report.sections) {
        for (ReportControl &control : section.controls) {
            if (control.kind == Kind::DistinctCount)
                control.text.prepend(station);
        }
    }
    // Station leads the CSV, with the heading and the column both named "Station".
    report.columns.insert(report.columns.begin(), ReportColumn{station, station});
    // With 1440-twip margins, Call Activity needs 8595 + 2880 = 11475 twips across. Widened to
    // 10095 with 720-twip margins, it needs 10095 + 1440 = 11535, close to the same page width.
    report.width += StationWidth;
    report.margin = HalfInch;
    return report;
}

// Only the report header and page footer are filled: the page header, detail and report footer
// keep height 0, no controls and no CSV columns.
ReportLayout responseTimes()
{
    ReportLayout report =
        layout("rptResponseTimes", "Report - Response Times", "cmdResponseTimes", 9000);
    fill(report, ReportSection::ReportHeader, 2400,
         {label("lblHeading", {567, 0, 7866, 570}, QStringLiteral("Response Times"), Heading,
                Centred),
          label("Label5", {567, 567, 7866, 255}, Product, Regular, Centred),
          label("lblReportDetails", {0, 1200, 9000, 570}, ReportingDates, Bold),
          label("lblAdditionalDetail", {0, 1900, 9000, 330}, {})});
    // The page number ends at 9000, so it starts at 6300, and the rule spans the full width.
    fill(report, ReportSection::PageFooter, 735,
         {label("Label7", {0, 390, PrintedWidth, 255}, QStringLiteral("%d %t")),
          pageNumber(9000, 420), rule("Shape2", {0, 345, 9000, 15})});
    return report;
}

} // namespace ReportLayouts

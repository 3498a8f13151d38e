#pragma once

#include <QRect>
#include <QString>

#include <array>
#include <vector>

// A banded report layout, as data: five sections of controls placed in twips.
struct ReportFont
{
    QString family = QStringLiteral("Arial");
    double points = 8.25;
    bool bold = false;
};

struct ReportControl
{
    enum class Kind {
        Label,         // a fixed caption; "%p", "%P", "%d" and "%t" are filled in when drawn
        Field,         // the value of a column in the current row
        Count,         // the number of rows
        DistinctCount, // the number of different values of a column, regardless of ASCII case
        Sum,           // the sum of a column over all rows
        Rule           // a filled rectangle drawn as a line
    };

    QString name;
    Kind kind = Kind::Label;
    QRect twips;  // left, top, width, height within the section
    QString text; // the caption of a label, the column of a field or a function
    ReportFont font;
    Qt::Alignment alignment = Qt::AlignLeft;
    QString format; // a date-time format for a field; empty for the general form
};

struct ReportSection
{
    enum Kind { ReportHeader, PageHeader, Detail, PageFooter, ReportFooter };
    static constexpr int Count = 5;

    QString name;
    int height = 0; // twips
    std::vector<ReportControl> controls;

    ReportControl *control(const QString &controlName);
};

// A column of a report's rows as it leaves in a CSV file: a heading of the report and the
// column of the rows under it.
struct ReportColumn
{
    QString heading;
    QString column;
};

struct ReportLayout
{
    QString name;          // rptCallActivity
    QString windowCaption; // "Report - Call Activity"
    QString dataMember;    // cmdCallActivity
    int width = 0;         // twips
    int margin = 1440;     // twips on every side
    std::array<ReportSection, ReportSection::Count> sections;
    // What the detail band shows, in its order, with each duration also in whole seconds.
    std::vector<ReportColumn> columns;

    ReportSection &section(ReportSection::Kind kind) { return sections[size_t(kind)]; }
    const ReportSection &section(ReportSection::Kind kind) const { return sections[size_t(kind)]; }
};

namespace ReportLayouts {

ReportLayout callActivity();
ReportLayout callStatistics();
ReportLayout applicationActivity();
ReportLayout callPoints();
// The headers and footers of Response Times; its figures and charts are blocks of their own.
ReportLayout responseTimes();

// The layout with a "Station" column before the others, for the rows of several stations: the
// columns move right, the rule under their headings grows, a count of different values counts
// them per station, and the margins narrow to keep the page's width.
ReportLayout withStationColumn(ReportLayout report);

} // namespace ReportLayouts

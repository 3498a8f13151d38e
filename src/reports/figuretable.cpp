/*
 * Lays out a table of figures once, at construction: the title, every cell and the note are
 * wrapped to their widths and the total height is summed. paint then draws the stored lines. The
 * constructor adds spaces in the same order that paint steps over them (title, heading row and
 * rule, rows, note), so the height given to the banded renderer follows the drawing.
 */
#include "figuretable.h"

#include "reportblocks.h"

#include <QColor>

#include <cmath>

namespace {

const ReportFont Title{QStringLiteral("Arial"), 10, true};
const ReportFont Regular{};
const ReportFont Bold{QStringLiteral("Arial"), 8.25, true};

constexpr double CellPadding = 60; // twips between a column's text and the next column
constexpr double RowSpace = 30;    // below each row
constexpr double TitleSpace = 90;  // below the title
constexpr double RuleHeight = 15;
constexpr double NoteSpace = 90; // between the rows and the note
constexpr double Spacing = 300;  // below the table, before the next block

} // namespace

FigureTable::FigureTable(const QString &title, const QList<Column> &columns,
                         const QList<QStringList> &rows, const QString &note, double width)
    : m_columns(columns), m_width(width)
{
    const TextWrapper titleWrapper(reportFont(Title));
    const TextWrapper regular(reportFont(Regular));
    const TextWrapper bold(reportFont(Bold));
    if (!title.isEmpty()) {
        m_title = titleWrapper.wrap(title, width);
        m_height = m_title.height() + TitleSpace;
    }
    QStringList headings;
    for (const Column &column : columns)
        headings.append(column.heading);
    // Headings show only when at least one of them is non-empty; if all are empty there is no bold
    // row and no rule.
    m_headed = !headings.join(QString()).isEmpty();
    if (m_headed) {
        m_lines.append(layOut(headings, bold, true));
        // The heading row's height already includes RowSpace from layOut; the rule and one more
        // RowSpace go below it.
        m_height += m_lines.first().height + RuleHeight + RowSpace;
    }
    for (const QStringList &row : rows) {
        m_lines.append(layOut(row, regular, false));
        m_height += m_lines.last().height;
    }
    if (!note.isEmpty()) {
        m_note = regular.wrap(note, width);
        m_height += NoteSpace + m_note.height();
    }
    // Spacing is always added, so even a table with nothing in it takes 300 twips.
    m_height += Spacing;
}

FigureTable::Line FigureTable::layOut(const QStringList &texts, const TextWrapper &wrapper,
                                      bool bold) const
{
    Line line;
    line.bold = bold;
    for (int column = 0; column < m_columns.size(); ++column) {
        // texts.value gives an empty string for a missing cell, and texts beyond the last column
        // are ignored. Each cell wraps to its column width less the padding.
        line.cells.append(wrapper.wrap(texts.value(column), m_columns[column].width - CellPadding));
        line.height = std::max(line.height, line.cells.last().height());
    }
    // A line is as tall as its tallest cell plus RowSpace; cells of 195 and 390 twips give a line
    // of 420.
    line.height += RowSpace;
    return line;
}

void FigureTable::paint(TwipsCanvas &canvas) const
{
    const auto paintLines = [&canvas](const TextLines &text, double left, double top, double width,
                                      const ReportFont &font, Qt::Alignment alignment) {
        for (qsizetype index = 0; index < text.lines.size(); ++index)
            canvas.text(QRectF(left, top + double(index) * text.lineHeight, width, text.lineHeight),
                        text.lines[index], font, alignment);
    };
    paintLines(m_title, 0, 0, m_width, Title, Qt::AlignLeft);
    double top = m_title.lines.isEmpty() ? 0 : m_title.height() + TitleSpace;
    for (int index = 0; index < m_lines.size(); ++index) {
        const Line &line = m_lines[index];
        double left = 0;
        for (int column = 0; column < m_columns.size(); ++column) {
            const Column &place = m_columns[column];
            // Right-aligned figures keep the padding on their left, beside the column before.
            const double textLeft = place.alignment & Qt::AlignRight ? left + CellPadding : left;
            paintLines(line.cells[column], textLeft, top, place.width - CellPadding,
                       line.bold ? Bold : Regular, place.alignment);
            left += place.width;
        }
        top += line.height;
        if (index == 0 && m_headed) {
            // The rule sits directly below the heading row, whose height includes its RowSpace.
            canvas.fill(QRectF(0, top, m_width, RuleHeight), Qt::black);
            top += RuleHeight + RowSpace;
        }
    }
    if (!m_note.lines.isEmpty())
        paintLines(m_note, 0, m_lines.isEmpty() ? top : top + NoteSpace, m_width, Regular,
                   Qt::AlignLeft);
}

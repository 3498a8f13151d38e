#pragma once

#include "reportlayout.h"
#include "textlines.h"

#include <QList>
#include <QStringList>

class TwipsCanvas;

// A short table of figures drawn as one block of a report: a title, a bold heading row with a
// rule under it and a row a line, then a note; without a title, headings or rows, only what
// it has (a note alone is a paragraph). A text too wide for its column wraps and its
// row grows, as the banded reports do. Sizes in twips.
class FigureTable
{
public:
    struct Column
    {
        QString heading;
        double width = 0;
        Qt::Alignment alignment = Qt::AlignLeft;
    };

    // Needs a QGuiApplication: the texts are measured when it is made.
    FigureTable(const QString &title, const QList<Column> &columns, const QList<QStringList> &rows,
                const QString &note, double width);

    int height() const { return int(std::ceil(m_height)); }
    void paint(TwipsCanvas &canvas) const;

private:
    struct Line
    {
        double height = 0;
        QList<TextLines> cells;
        bool bold = false;
    };
    Line layOut(const QStringList &texts, const TextWrapper &wrapper, bool bold) const;

    QList<Column> m_columns;
    TextLines m_title;
    bool m_headed = false;
    QList<Line> m_lines; // the heading row first, when headed
    TextLines m_note;
    double m_width = 0;
    double m_height = 0;
};

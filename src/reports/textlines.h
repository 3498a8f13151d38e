#pragma once

#include <QFont>
#include <QStringList>

// A text broken into the lines it takes in a box of a report, measured in twips.
struct TextLines
{
    QStringList lines;
    double lineHeight = 0; // twips from one line's top to the next

    double height() const { return double(lines.size()) * lineHeight; }

    // Broken at spaces where it can, inside a word only where the word alone is wider than the
    // box, and at each line break of its own. Needs a QGuiApplication.
    static TextLines wrap(const QString &text, const QFont &font, double width);
};

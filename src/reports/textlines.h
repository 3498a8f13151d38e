#pragma once

#include <QFont>
#include <QFontMetricsF>
#include <QStringList>

#include <array>

// A text broken into the lines it takes in a box of a report, measured in twips.
struct TextLines
{
    QStringList lines;
    double lineHeight = 0; // twips from one line's top to the next

    double height() const { return double(lines.size()) * lineHeight; }
};

// Breaks texts of one font into lines: at spaces where it can, inside a word only where the
// word alone is wider than the box, and at each line break of the text's own. Needs a
// QGuiApplication.
class TextWrapper
{
public:
    explicit TextWrapper(const QFont &font);

    // width in twips
    TextLines wrap(const QString &text, double width) const;
    // The width of a text on one line, in twips.
    double width(const QString &text) const { return m_metrics.horizontalAdvance(text); }
    double lineHeight() const { return m_metrics.lineSpacing(); }

private:
    bool surelyFits(const QString &text, double width) const;

    QFont m_font;
    QFontMetricsF m_metrics;
    // The advances of the Latin-1 characters, measured when first met (negative before).
    mutable std::array<double, 256> m_advances;
};

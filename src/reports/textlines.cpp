#include "textlines.h"

#include <QImage>
#include <QTextLayout>

namespace {

// Text is measured on a device of 1440 dots an inch, so that its sizes come in twips.
const QPaintDevice *twipsDevice()
{
    static const QImage device = [] {
        QImage image(1, 1, QImage::Format_Mono);
        const int dotsPerMetre = qRound(1440 / 0.0254);
        image.setDotsPerMeterX(dotsPerMetre);
        image.setDotsPerMeterY(dotsPerMetre);
        return image;
    }();
    return &device;
}

QString withoutTrailingSpaces(QString line)
{
    while (line.endsWith(QLatin1Char(' ')))
        line.chop(1);
    return line;
}

} // namespace

TextWrapper::TextWrapper(const QFont &font) : m_font(font), m_metrics(font, twipsDevice())
{
    m_advances.fill(-1);
}

// Most texts fit their box well: the advances of their characters added up tell so without
// shaping the text, which a report of many rows would otherwise do for every field. Kerning
// and shaping change a text's width by far less than the margin left.
bool TextWrapper::surelyFits(const QString &text, double width) const
{
    constexpr double Margin = 0.9;
    double sum = 0;
    for (const QChar character : text) {
        if (character.unicode() >= m_advances.size())
            return false;
        double &advance = m_advances[character.unicode()];
        if (advance < 0)
            advance = m_metrics.horizontalAdvance(character);
        sum += advance;
        if (sum > width * Margin)
            return false;
    }
    return true;
}

TextLines TextWrapper::wrap(const QString &text, double width) const
{
    TextLines result{{}, m_metrics.lineSpacing()};
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    for (const QString &paragraph : text.split(QLatin1Char('\n'))) {
        if (surelyFits(paragraph, width) || m_metrics.horizontalAdvance(paragraph) <= width) {
            result.lines.append(paragraph);
            continue;
        }
        QTextLayout layout(paragraph, m_font, twipsDevice());
        layout.setTextOption(option);
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(width);
            result.lines.append(
                withoutTrailingSpaces(paragraph.mid(line.textStart(), line.textLength())));
        }
        layout.endLayout();
    }
    return result;
}

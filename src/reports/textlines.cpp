#include "textlines.h"

#include <QFontMetricsF>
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

TextLines TextLines::wrap(const QString &text, const QFont &font, double width)
{
    const QFontMetricsF metrics(font, twipsDevice());
    TextLines result{{}, metrics.lineSpacing()};
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    for (const QString &paragraph : text.split(QLatin1Char('\n'))) {
        if (metrics.horizontalAdvance(paragraph) <= width) {
            result.lines.append(paragraph);
            continue;
        }
        QTextLayout layout(paragraph, font, twipsDevice());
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

#include "bandedrenderer.h"

#include <QLocale>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QSet>

namespace {

constexpr double TwipsPerInch = 1440.0;
constexpr double TwipsPerPoint = 20.0;

QFont fontOf(const ReportFont &look)
{
    QFont font(look.family);
    font.setPointSizeF(look.points);
    font.setBold(look.bold);
    return font;
}

// Values without a format of their own show in the system's general form.
QString formatted(const QVariant &value, const QString &format)
{
    if (value.typeId() == QMetaType::QDateTime) {
        const QDateTime when = value.toDateTime();
        const QLocale locale;
        if (!format.isEmpty())
            return locale.toString(when, format);
        return locale.toString(when.date(), QLocale::ShortFormat) + QLatin1Char(' ') +
               when.time().toString(QStringLiteral("HH:mm:ss"));
    }
    return value.toString();
}

QString number(double value)
{
    return value == double(qint64(value)) ? QString::number(qint64(value)) : QString::number(value);
}

// Values told apart as the statistics group call point names: regardless of ASCII case only.
qsizetype distinctCount(const ReportTable &table, const QString &column)
{
    QSet<QString> values;
    for (int row = 0; row < table.rows.size(); ++row) {
        QString value = table.value(row, column).toString();
        for (QChar &character : value) {
            if (character.unicode() < 128)
                character = character.toLower();
        }
        values.insert(value);
    }
    return values.size();
}

} // namespace

BandedRenderer::BandedRenderer(const ReportDocument &document, const QSizeF &pageSize)
    : m_document(document), m_pageSize(pageSize)
{
    paginate();
}

void BandedRenderer::paginate()
{
    const ReportLayout &layout = m_document.layout;
    const int pageHeader = layout.section(ReportSection::PageHeader).height;
    const int detail = layout.section(ReportSection::Detail).height;
    const int reportFooter = layout.section(ReportSection::ReportFooter).height;
    // Room between the top margin and the page footer.
    const int room = int(m_pageSize.height()) - 2 * layout.margin -
                     layout.section(ReportSection::PageFooter).height;

    Page page{0, 0, true, false};
    int used = layout.section(ReportSection::ReportHeader).height + pageHeader;
    const auto nextPage = [&](int firstRow) {
        m_pages.push_back(page);
        page = Page{firstRow, 0, false, false};
        used = pageHeader;
    };
    const int rows = int(m_document.table.rows.size());
    for (int row = 0; row < rows; ++row) {
        if (used + detail > room && page.rowCount > 0)
            nextPage(row);
        used += detail;
        ++page.rowCount;
    }
    if (used + reportFooter > room && (page.rowCount > 0 || page.reportHeader))
        nextPage(rows);
    page.reportFooter = true;
    m_pages.push_back(page);
}

void BandedRenderer::paintPage(QPainter &painter, int page, double dotsPerInch) const
{
    if (page < 0 || page >= pageCount())
        return;
    const Page &current = m_pages[size_t(page)];
    const ReportLayout &layout = m_document.layout;
    const double scale = dotsPerInch / TwipsPerInch;
    painter.save();
    int top = layout.margin;
    if (current.reportHeader)
        top = paintSection(painter, ReportSection::ReportHeader, top, -1, page, scale);
    top = paintSection(painter, ReportSection::PageHeader, top, -1, page, scale);
    for (int row = current.firstRow; row < current.firstRow + current.rowCount; ++row)
        top = paintSection(painter, ReportSection::Detail, top, row, page, scale);
    if (current.reportFooter)
        paintSection(painter, ReportSection::ReportFooter, top, -1, page, scale);
    const int footerTop =
        int(m_pageSize.height()) - layout.margin - layout.section(ReportSection::PageFooter).height;
    paintSection(painter, ReportSection::PageFooter, footerTop, -1, page, scale);
    painter.restore();
}

int BandedRenderer::paintSection(QPainter &painter, ReportSection::Kind kind, int top, int row,
                                 int page, double scale) const
{
    const ReportSection &section = m_document.layout.section(kind);
    const int left = m_document.layout.margin;
    for (const ReportControl &control : section.controls) {
        const QRectF area((left + control.twips.left()) * scale,
                          (top + control.twips.top()) * scale, control.twips.width() * scale,
                          control.twips.height() * scale);
        if (control.kind == ReportControl::Kind::Rule) {
            painter.fillRect(area, Qt::black);
            continue;
        }
        painter.setFont(fontOf(control.font));
        painter.setPen(Qt::black);
        painter.drawText(area, int(control.alignment | Qt::AlignTop | Qt::TextWordWrap),
                         text(control, row, page));
    }
    return top + section.height;
}

QString BandedRenderer::text(const ReportControl &control, int row, int page) const
{
    const ReportTable &table = m_document.table;
    switch (control.kind) {
    case ReportControl::Kind::Label: {
        QString caption = control.text;
        const QLocale locale;
        caption.replace(QStringLiteral("%p"), QString::number(page + 1));
        caption.replace(QStringLiteral("%P"), QString::number(pageCount()));
        caption.replace(QStringLiteral("%d"),
                        locale.toString(m_document.printedAt.date(), QLocale::ShortFormat));
        caption.replace(QStringLiteral("%t"),
                        locale.toString(m_document.printedAt.time(), QLocale::ShortFormat));
        return caption.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    }
    case ReportControl::Kind::Field:
        return formatted(table.value(row, control.text), control.format);
    case ReportControl::Kind::Count:
        return QString::number(table.rows.size());
    case ReportControl::Kind::DistinctCount:
        return QString::number(distinctCount(table, control.text));
    case ReportControl::Kind::Sum: {
        double sum = 0;
        for (int index = 0; index < table.rows.size(); ++index)
            sum += table.value(index, control.text).toDouble();
        return number(sum);
    }
    case ReportControl::Kind::Rule:
        break;
    }
    return {};
}

bool BandedRenderer::render(QPaintDevice *device) const
{
    QPainter painter;
    if (!painter.begin(device))
        return false;
    painter.setRenderHint(QPainter::TextAntialiasing);
    auto *paged = dynamic_cast<QPagedPaintDevice *>(device);
    const int pages = paged ? pageCount() : 1;
    for (int page = 0; page < pages; ++page) {
        if (page > 0 && !paged->newPage())
            return false;
        paintPage(painter, page, device->logicalDpiY());
    }
    return painter.end();
}

QSizeF BandedRenderer::pageSize(const QPaintDevice *device)
{
    if (const auto *paged = dynamic_cast<const QPagedPaintDevice *>(device))
        return paged->pageLayout().fullRectPoints().size() * TwipsPerPoint;
    return QSizeF(device->width() * TwipsPerInch / device->logicalDpiX(),
                  device->height() * TwipsPerInch / device->logicalDpiY());
}

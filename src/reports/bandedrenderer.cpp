#include "bandedrenderer.h"

#include <QLocale>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QSet>

#include <algorithm>
#include <cmath>

namespace {

constexpr double TwipsPerInch = 1440.0;
constexpr double TwipsPerPoint = 20.0;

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
    for (size_t kind = 0; kind < m_sections.size(); ++kind) {
        std::vector<Measured> &controls = m_sections[kind];
        for (const ReportControl &control : m_document.layout.sections[kind].controls) {
            controls.push_back({&control, std::nullopt});
            if (control.kind != ReportControl::Kind::Rule)
                controls.back().wrapper.emplace(reportFont(control.font));
        }
        std::stable_sort(controls.begin(), controls.end(), [](const auto &a, const auto &b) {
            return a.control->twips.top() < b.control->twips.top();
        });
    }
    paginate();
}

void BandedRenderer::paginate()
{
    const ReportLayout &layout = m_document.layout;
    const auto height = [this](ReportSection::Kind kind, int row) {
        return layOut(kind, row, 0).height;
    };
    m_pageFooterHeight = height(ReportSection::PageFooter, -1);
    const int pageHeader = height(ReportSection::PageHeader, -1);
    const int reportFooter = height(ReportSection::ReportFooter, -1);
    // Room between the top margin and the page footer.
    const int room = int(m_pageSize.height()) - 2 * layout.margin - m_pageFooterHeight;

    Page page{0, 0, true, false};
    int used = height(ReportSection::ReportHeader, -1) + pageHeader;
    const auto nextPage = [&](int firstRow) {
        m_pages.push_back(page);
        page = Page{firstRow, 0, false, false};
        used = pageHeader;
    };
    const int rows = detailCount();
    for (int row = 0; row < rows; ++row) {
        const int detail =
            m_document.blocks ? m_document.blocks->height(row) : height(ReportSection::Detail, row);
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

BandedRenderer::Band BandedRenderer::layOut(ReportSection::Kind kind, int row, int page) const
{
    const std::vector<Measured> &controls = m_sections[size_t(kind)];
    Band band{m_document.layout.section(kind).height, {}};
    band.controls.reserve(controls.size());
    std::vector<int> growths; // how far each control's bottom moved down
    growths.reserve(controls.size());
    int grown = 0;
    for (const Measured &measured : controls) {
        const QRect &box = measured.control->twips;
        PlacedControl placed{measured.control, 0, {}};
        for (size_t above = 0; above < band.controls.size(); ++above) {
            const QRect &aboveBox = band.controls[above].control->twips;
            if (aboveBox.top() + aboveBox.height() <= box.top())
                placed.shift = std::max(placed.shift, growths[above]);
        }
        int growth = placed.shift;
        if (measured.wrapper) {
            placed.text = measured.wrapper->wrap(text(*measured.control, row, page), box.width());
            growth += std::max(0, int(std::ceil(placed.text.height())) - box.height());
        }
        growths.push_back(growth);
        grown = std::max(grown, growth);
        band.controls.push_back(std::move(placed));
    }
    band.height += grown;
    return band;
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
        top = m_document.blocks
                  ? paintBlock(painter, top, row, scale)
                  : paintSection(painter, ReportSection::Detail, top, row, page, scale);
    if (current.reportFooter)
        paintSection(painter, ReportSection::ReportFooter, top, -1, page, scale);
    const int footerTop = int(m_pageSize.height()) - layout.margin - m_pageFooterHeight;
    paintSection(painter, ReportSection::PageFooter, footerTop, -1, page, scale);
    painter.restore();
}

int BandedRenderer::paintSection(QPainter &painter, ReportSection::Kind kind, int top, int row,
                                 int page, double scale) const
{
    const Band band = layOut(kind, row, page);
    const int left = m_document.layout.margin;
    for (const PlacedControl &placed : band.controls) {
        const ReportControl &control = *placed.control;
        const double x = (left + control.twips.left()) * scale;
        const double y = top + control.twips.top() + placed.shift;
        const double width = control.twips.width() * scale;
        if (control.kind == ReportControl::Kind::Rule) {
            painter.fillRect(QRectF(x, y * scale, width, control.twips.height() * scale),
                             Qt::black);
            continue;
        }
        painter.setFont(reportFont(control.font));
        painter.setPen(Qt::black);
        const double lineHeight = placed.text.lineHeight;
        for (qsizetype line = 0; line < placed.text.lines.size(); ++line) {
            const QRectF area(x, (y + double(line) * lineHeight) * scale, width,
                              lineHeight * scale);
            painter.drawText(area, int(control.alignment | Qt::AlignTop | Qt::TextDontClip),
                             placed.text.lines[line]);
        }
    }
    return top + band.height;
}

int BandedRenderer::paintBlock(QPainter &painter, int top, int block, double scale) const
{
    TwipsCanvas canvas(painter, QPointF(m_document.layout.margin, top), scale);
    m_document.blocks->paint(canvas, block);
    return top + m_document.blocks->height(block);
}

int BandedRenderer::detailCount() const
{
    return m_document.blocks ? m_document.blocks->count() : int(m_document.table.rows.size());
}

std::optional<BandedRenderer::Placement> BandedRenderer::placement(int row) const
{
    for (size_t page = 0; page < m_pages.size(); ++page) {
        const Page &current = m_pages[page];
        if (row < current.firstRow || row >= current.firstRow + current.rowCount)
            continue;
        int top = m_document.layout.margin;
        if (current.reportHeader)
            top += layOut(ReportSection::ReportHeader, -1, int(page)).height;
        top += layOut(ReportSection::PageHeader, -1, int(page)).height;
        for (int above = current.firstRow; above < row; ++above)
            top += m_document.blocks ? m_document.blocks->height(above)
                                     : layOut(ReportSection::Detail, above, int(page)).height;
        return Placement{int(page), QPointF(m_document.layout.margin, top)};
    }
    return std::nullopt;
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

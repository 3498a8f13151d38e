/*
 * Lays out and paints banded reports, measuring in twips. The constructor sorts each section's
 * controls from the top down and measures the page footer once. paginate turns spool rows, or the
 * document's own blocks, into ReportPage records; paintPage and placement read them back,
 * re-reading each page's rows from the spool at its stored offset. layOut wraps each control's
 * text and moves controls down by the growth of those wholly above them, and paintSection draws
 * the result scaled by dots per inch over 1440. render waits for the full spool, paginates for the
 * first half of its progress and paints for the second.
 */
#include "bandedrenderer.h"

#include <QLocale>
#include <QMutexLocker>
#include <QPagedPaintDevice>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

// 1440 twips make an inch and 20 make a point, as 72 points make an inch.
constexpr double TwipsPerInch = 1440.0;
constexpr double TwipsPerPoint = 20.0;
// How long a layout waits for more rows before it looks whether it should stop.
constexpr int WaitMs = 100;
// Rows laid out between two looks whether to stop.
constexpr qint64 StopCheckRows = 1024;

// Values without a format of their own show in the system's general form.
QString formatted(const QVariant &value, const QString &format)
{
    // With no format, a date-time shows as the locale's short date and a 24-hour time with
    // seconds.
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

} // namespace

void ReportPages::append(const ReportPage &page)
{
    // Each member takes the mutex, since paginate may append on one thread while another reads the
    // pages.
    const QMutexLocker lock(&m_mutex);
    m_pages.push_back(page);
}

void ReportPages::finish()
{
    const QMutexLocker lock(&m_mutex);
    m_finished = true;
}

int ReportPages::count() const
{
    const QMutexLocker lock(&m_mutex);
    return int(m_pages.size());
}

bool ReportPages::finished() const
{
    const QMutexLocker lock(&m_mutex);
    return m_finished;
}

std::optional<ReportPage> ReportPages::page(int index) const
{
    const QMutexLocker lock(&m_mutex);
    if (index < 0 || size_t(index) >= m_pages.size())
        return std::nullopt;
    return m_pages[size_t(index)];
}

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
        // The sort is stable, so controls with the same top keep the document's order; layOut
        // needs every control that ends above a box to come before it.
        std::stable_sort(controls.begin(), controls.end(), [](const auto &a, const auto &b) {
            return a.control->twips.top() < b.control->twips.top();
        });
    }
    // Measured once, with no row and page 0; paginate and paintPage both use it to put the footer
    // at the sheet's bottom margin.
    m_pageFooterHeight = layOut(ReportSection::PageFooter, {}).height;
}

int BandedRenderer::detailHeight(qint64 row, const QVariantList &values) const
{
    return m_document.blocks ? m_document.blocks->height(int(row))
                             : layOut(ReportSection::Detail, {&values, 0, {}}).height;
}

void BandedRenderer::paginate(ReportPages &pages, const std::function<bool()> &stop) const
{
    const ReportLayout &layout = m_document.layout;
    const ReportSpool &spool = *m_document.rows;
    const auto height = [this](ReportSection::Kind kind) { return layOut(kind, {}).height; };
    const int pageHeader = height(ReportSection::PageHeader);
    // Room between the top margin and the page footer.
    const int room = int(m_pageSize.height()) - 2 * layout.margin - m_pageFooterHeight;

    ReportPage page{0, 0, 0, true, false};
    // For example, a 15840-twip sheet with margins of 720 and a 300-twip footer leaves a room of
    // 14100, and the first page also spends the report header's height.
    int used = height(ReportSection::ReportHeader) + pageHeader;
    qint64 row = 0;
    const auto add = [&](qint64 offset, const QVariantList &values) {
        const int detail = detailHeight(row, values);
        // A detail that does not fit starts a new page, unless this page has no rows yet, so a
        // detail taller than the room sits alone on its page instead of opening empty pages
        // without end. With room 14100, used 14000 and a detail of 200, the new page starts at the
        // page header's height plus 200.
        if (used + detail > room && page.rowCount > 0) {
            pages.append(page);
            page = ReportPage{offset, row, 0, false, false};
            used = pageHeader;
        }
        used += detail;
        ++page.rowCount;
        ++row;
    };
    // An empty stop function never stops.
    const auto stopped = [&stop] { return stop && stop(); };
    QVariantList values;
    ReportSpool::Cursor cursor(spool);
    if (m_document.blocks) {
        for (int block = 0; block < m_document.blocks->count(); ++block)
            add(block, values);
    } else {
        for (ReportSpool::State state = spool.state();; state = spool.wait(row, WaitMs)) {
            while (row < state.rows) {
                // Taken before next() reads the row, so a new page records where its first row
                // starts.
                const qint64 offset = cursor.offset();
                // Stop is asked every 1024 rows; stopping or a failed read returns without
                // finish(), which render reads as failure.
                if ((row % StopCheckRows == 0 && stopped()) || !cursor.next(values))
                    return;
                add(offset, values);
            }
            if (state.finished)
                break;
            if (stopped())
                return;
        }
    }
    // The report footer's totals are known now that every row is in.
    if (used + height(ReportSection::ReportFooter) > room &&
        (page.rowCount > 0 || page.reportHeader)) {
        // When the report footer does not fit, it goes on a page of its own with no rows, unless
        // this page holds nothing yet.
        pages.append(page);
        page = ReportPage{cursor.offset(), row, 0, false, false};
    }
    page.reportFooter = true;
    pages.append(page);
    // Only from now on can paintPage fill in the page count.
    pages.finish();
}

BandedRenderer::Band BandedRenderer::layOut(ReportSection::Kind kind, const Context &context) const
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
        // A control moves down by the largest growth among the controls whose boxes end at or
        // above its top; controls beside it do not push it. If A at top 0 with height 300 grows by
        // 200, B at top 300 shifts 200 while C at top 100 stays.
        for (size_t above = 0; above < band.controls.size(); ++above) {
            const QRect &aboveBox = band.controls[above].control->twips;
            if (aboveBox.top() + aboveBox.height() <= box.top())
                placed.shift = std::max(placed.shift, growths[above]);
        }
        int growth = placed.shift;
        if (measured.wrapper) {
            placed.text = measured.wrapper->wrap(text(*measured.control, context), box.width());
            // Growth is how far the wrapped text is taller than its box, rounded up and never
            // negative: a wrapped text 720 twips tall in a 300-twip box adds 420.
            growth += std::max(0, int(std::ceil(placed.text.height())) - box.height());
        }
        growths.push_back(growth);
        grown = std::max(grown, growth);
        band.controls.push_back(std::move(placed));
    }
    // The band grows by the largest growth of any of its controls.
    band.height += grown;
    return band;
}

std::vector<QVariantList> BandedRenderer::rowsOf(const ReportPage &page) const
{
    std::vector<QVariantList> rows;
    // Block reports draw from their blocks, so there are no spool rows to read.
    if (m_document.blocks)
        return rows;
    ReportSpool::Cursor cursor(*m_document.rows);
    cursor.seek(page.offset);
    rows.resize(size_t(page.rowCount));
    for (QVariantList &row : rows)
        cursor.next(row);
    return rows;
}

void BandedRenderer::paintPage(QPainter &painter, const ReportPages &pages, int page,
                               double dotsPerInch) const
{
    const auto current = pages.page(page);
    if (!current)
        return;
    const ReportLayout &layout = m_document.layout;
    // Converts twips to device units: at 600 dpi one twip is 600/1440, about 0.42 units.
    const double scale = dotsPerInch / TwipsPerInch;
    Context context{nullptr, page, std::nullopt};
    if (pages.finished())
        context.pageCount = pages.count();
    // Saved and restored so that the fonts and pens set for the sections do not outlast the page.
    painter.save();
    int top = layout.margin;
    if (current->reportHeader)
        top = paintSection(painter, ReportSection::ReportHeader, top, context, scale);
    top = paintSection(painter, ReportSection::PageHeader, top, context, scale);
    if (m_document.blocks) {
        for (int block = 0; block < current->rowCount; ++block)
            top = paintBlock(painter, top, int(current->firstRow) + block, scale);
    } else {
        for (const QVariantList &row : rowsOf(*current))
            top = paintSection(painter, ReportSection::Detail, top, {&row, page, {}}, scale);
    }
    if (current->reportFooter)
        paintSection(painter, ReportSection::ReportFooter, top, context, scale);
    const int footerTop = int(m_pageSize.height()) - layout.margin - m_pageFooterHeight;
    paintSection(painter, ReportSection::PageFooter, footerTop, context, scale);
    painter.restore();
}

int BandedRenderer::paintSection(QPainter &painter, ReportSection::Kind kind, int top,
                                 const Context &context, double scale) const
{
    const Band band = layOut(kind, context);
    const int left = m_document.layout.margin;
    for (const PlacedControl &placed : band.controls) {
        const ReportControl &control = *placed.control;
        // x is scaled now and y only when drawn, since line offsets are first added to y in twips.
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
        // Each wrapped line gets its own rectangle, one line height below the last; TextDontClip
        // lets glyphs run past it.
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
    // The block draws in twips from the margin and the band's top, and the canvas scales it.
    TwipsCanvas canvas(painter, QPointF(m_document.layout.margin, top), scale);
    m_document.blocks->paint(canvas, block);
    return top + m_document.blocks->height(block);
}

std::optional<BandedRenderer::Placement> BandedRenderer::placement(const ReportPages &pages,
                                                                   qint64 row) const
{
    for (int page = 0; page < pages.count(); ++page) {
        // Pages are only ever appended, so any index below count() has a page.
        const ReportPage current = *pages.page(page);
        if (row < current.firstRow || row >= current.firstRow + current.rowCount)
            continue;
        const Context context{nullptr, page, std::nullopt};
        int top = m_document.layout.margin;
        if (current.reportHeader)
            top += layOut(ReportSection::ReportHeader, context).height;
        top += layOut(ReportSection::PageHeader, context).height;
        const std::vector<QVariantList> rows = rowsOf(current);
        // The rows above it on the same page are measured again to find its top.
        for (qint64 above = current.firstRow; above < row; ++above)
            top += detailHeight(above, m_document.blocks ? QVariantList()
                                                         : rows[size_t(above - current.firstRow)]);
        return Placement{page, QPointF(m_document.layout.margin, top)};
    }
    return std::nullopt;
}

QString BandedRenderer::text(const ReportControl &control, const Context &context) const
{
    switch (control.kind) {
    case ReportControl::Kind::Label: {
        QString caption = control.text;
        const QLocale locale;
        // Page numbers count from 1, so page 0 reads 1.
        caption.replace(QStringLiteral("%p"), QString::number(context.page + 1));
        caption.replace(QStringLiteral("%P"), context.pageCount
                                                  ? QString::number(*context.pageCount)
                                                  : QStringLiteral("?"));
        caption.replace(QStringLiteral("%d"),
                        locale.toString(m_document.printedAt.date(), QLocale::ShortFormat));
        caption.replace(QStringLiteral("%t"),
                        locale.toString(m_document.printedAt.time(), QLocale::ShortFormat));
        // CRLF pairs become single newlines before wrapping.
        return caption.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    }
    case ReportControl::Kind::Field: {
        const int column = m_document.rows->column(control.text);
        // An unknown column name, or a band with no row, gives empty text.
        return context.row && column >= 0 ? formatted(context.row->value(column), control.format)
                                          : QString();
    }
    case ReportControl::Kind::Count:
    case ReportControl::Kind::DistinctCount:
    case ReportControl::Kind::Sum:
        return m_document.rows->total(control);
    case ReportControl::Kind::Rule:
        break;
    }
    return {};
}

bool BandedRenderer::render(QPaintDevice *device, const Progress &progress) const
{
    const ReportSpool &spool = *m_document.rows;
    const auto told = [&progress](int percent) { return !progress || progress(percent); };
    // Waiting for the rest of the rows, then laying them out, is the first half of the work.
    if (!spool.waitForEnd([&told] { return told(0); }))
        return false;
    // At least 1, so an empty report does not divide by zero below.
    const qint64 rows = std::max<qint64>(1, spool.state().rows);
    ReportPages pages;
    qint64 laidOut = 0;
    bool going = true;
    paginate(pages, [&] {
        // Asked between batches of rows: the pages so far tell how far it got.
        if (const auto last = pages.page(pages.count() - 1))
            laidOut = last->firstRow + last->rowCount;
        // Laying out fills 0 to 50 percent: 5000 of 20000 rows reads 12. Once progress says stop,
        // going stays false.
        going = going && told(int(50 * laidOut / rows));
        return !going;
    });
    if (!pages.finished())
        return false;
    QPainter painter;
    if (!painter.begin(device))
        return false;
    painter.setRenderHint(QPainter::TextAntialiasing);
    auto *paged = dynamic_cast<QPagedPaintDevice *>(device);
    // Only a paged device takes more than one page, which is why paged is not null where newPage
    // is called.
    const int count = paged ? pages.count() : 1;
    for (int page = 0; page < count; ++page) {
        // Painting fills 50 to 100 percent: page 2 of 4 reads 75.
        if (!told(50 + 50 * page / count))
            return false;
        if (page > 0 && !paged->newPage())
            return false;
        paintPage(painter, pages, page, device->logicalDpiY());
    }
    return painter.end();
}

QSizeF BandedRenderer::pageSize(const QPaintDevice *device)
{
    // A 612 by 792 point sheet gives 12240 by 15840 twips.
    if (const auto *paged = dynamic_cast<const QPagedPaintDevice *>(device))
        return paged->pageLayout().fullRectPoints().size() * TwipsPerPoint;
    // For other devices, pixels over dots per inch, in twips: 960 pixels at 96 dpi give 14400.
    return QSizeF(device->width() * TwipsPerInch / device->logicalDpiX(),
                  device->height() * TwipsPerInch / device->logicalDpiY());
}

#pragma once

#include "reportdocument.h"
#include "textlines.h"

#include <QMutex>
#include <QPointF>
#include <QSizeF>

#include <array>
#include <functional>
#include <optional>
#include <vector>

class QPaintDevice;
class QPainter;

// A page of a report: where its rows start in the spool (or its first block) and how many.
struct ReportPage
{
    qint64 offset = 0;
    qint64 firstRow = 0;
    int rowCount = 0;
    bool reportHeader = false;
    bool reportFooter = false;
};

// The pages of a report for one sheet as they are laid out: they grow while the rows come in,
// and any thread may read them meanwhile.
class ReportPages
{
public:
    void append(const ReportPage &page);
    void finish();

    int count() const;
    bool finished() const;
    std::optional<ReportPage> page(int index) const;

private:
    mutable QMutex m_mutex;
    std::vector<ReportPage> m_pages;
    bool m_finished = false;
};

// Draws a report's sections page by page: the report header on the first page, the page
// header and footer on every page, one detail band a row (or one block a block, for a report
// that draws its own), the report footer after the last.
// A text wider than its box wraps onto more lines; its band grows to hold them and what lies
// below it in the band moves down, so nothing is cut off or drawn over another text.
// Pages are laid out as the rows arrive and painted from the rows of the spool each needs, so
// a report of any length shows its first page at once. A renderer measures texts with caches
// of its own: one a thread.
class BandedRenderer
{
public:
    // pageSize: the whole sheet, in twips.
    BandedRenderer(const ReportDocument &document, const QSizeF &pageSize);

    // Lays the rows out on pages as the spool receives them, up to its last row; stops early
    // when `stop` says so.
    void paginate(ReportPages &pages, const std::function<bool()> &stop = {}) const;

    // Paints one page (counted from 0) laid out already. The painter's origin is the sheet's
    // corner and `dotsPerInch` the device's resolution. "%P" reads "?" until every page is
    // laid out.
    void paintPage(QPainter &painter, const ReportPages &pages, int page,
                   double dotsPerInch) const;

    // Told how far a long job has gone, from 0 to 100; false stops it.
    using Progress = std::function<bool(int percent)>;

    // Lays out every page once the spool is complete, then paints them onto a printer or PDF
    // writer (its painter's origin at the sheet's corner), or the first onto any other
    // device. False when the device cannot be painted, the rows cannot be read or it stopped.
    bool render(QPaintDevice *device, const Progress &progress = {}) const;

    // The sheet of a paged device, or the whole of any other device, in twips.
    static QSizeF pageSize(const QPaintDevice *device);

    // Where a detail band or block is drawn: its page and its top left corner in twips.
    struct Placement
    {
        int page = 0;
        QPointF origin;
    };
    std::optional<Placement> placement(const ReportPages &pages, qint64 row) const;

private:
    // A control of a section, with what measures its text (none for a rule).
    struct Measured
    {
        const ReportControl *control = nullptr;
        std::optional<TextWrapper> wrapper;
    };

    // A control as one band draws it: moved down by the growth of those above it.
    struct PlacedControl
    {
        const ReportControl *control = nullptr;
        int shift = 0; // twips
        TextLines text;
    };
    struct Band
    {
        int height = 0; // twips
        std::vector<PlacedControl> controls;
    };
    // What a band's texts are made of: its row, its page and the pages' count once known.
    struct Context
    {
        const QVariantList *row = nullptr;
        int page = 0;
        std::optional<int> pageCount;
    };

    Band layOut(ReportSection::Kind kind, const Context &context) const;
    int detailHeight(qint64 row, const QVariantList &values) const;
    std::vector<QVariantList> rowsOf(const ReportPage &page) const;
    int paintSection(QPainter &painter, ReportSection::Kind kind, int top,
                     const Context &context, double scale) const;
    int paintBlock(QPainter &painter, int top, int block, double scale) const;
    QString text(const ReportControl &control, const Context &context) const;

    const ReportDocument &m_document;
    QSizeF m_pageSize;
    // Each section's controls from the top down, as their growth moves the ones below.
    std::array<std::vector<Measured>, ReportSection::Count> m_sections;
    int m_pageFooterHeight = 0; // twips
};

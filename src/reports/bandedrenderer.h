#pragma once

#include "reportdocument.h"
#include "textlines.h"

#include <QPointF>
#include <QSizeF>

#include <array>
#include <optional>
#include <vector>

class QPaintDevice;
class QPainter;

// Draws a report's sections page by page: the report header on the first page, the page
// header and footer on every page, one detail band a row (or one block a block, for a report
// that draws its own), the report footer after the last.
// A text wider than its box wraps onto more lines; its band grows to hold them and what lies
// below it in the band moves down, so nothing is cut off or drawn over another text.
// The pages are laid out when it is made, so the page count is known before any is painted.
class BandedRenderer
{
public:
    // pageSize: the whole sheet, in twips.
    BandedRenderer(const ReportDocument &document, const QSizeF &pageSize);

    int pageCount() const { return int(m_pages.size()); }

    // Paints one page (counted from 0). The painter's origin is the sheet's corner and
    // `dotsPerInch` the device's resolution.
    void paintPage(QPainter &painter, int page, double dotsPerInch) const;

    // Every page onto a printer or PDF writer (its painter's origin at the sheet's corner),
    // or the first page onto any other device. False when the device cannot be painted.
    bool render(QPaintDevice *device) const;

    // The sheet of a paged device, or the whole of any other device, in twips.
    static QSizeF pageSize(const QPaintDevice *device);

    // Where a detail band or block is drawn: its page and its top left corner in twips.
    struct Placement
    {
        int page = 0;
        QPointF origin;
    };
    std::optional<Placement> placement(int row) const;

private:
    struct Page
    {
        int firstRow = 0;
        int rowCount = 0;
        bool reportHeader = false;
        bool reportFooter = false;
    };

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

    void paginate();
    Band layOut(ReportSection::Kind kind, int row, int page) const;
    int paintSection(QPainter &painter, ReportSection::Kind kind, int top, int row, int page,
                     double scale) const;
    int paintBlock(QPainter &painter, int top, int block, double scale) const;
    int detailCount() const;
    QString text(const ReportControl &control, int row, int page) const;

    const ReportDocument &m_document;
    QSizeF m_pageSize;
    // Each section's controls from the top down, as their growth moves the ones below.
    std::array<std::vector<Measured>, ReportSection::Count> m_sections;
    int m_pageFooterHeight = 0; // twips
    std::vector<Page> m_pages;
};

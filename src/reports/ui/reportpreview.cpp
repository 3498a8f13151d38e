/*
 * Shows a report's pages one under another while another thread is still laying them out.
 * ReportPreview::setDocument starts a pagination job on the shared pool that fills a ReportPages
 * object held by shared pointer by the job, the preview and its ReportPageView. A 100 ms timer and
 * every scroll call showProgress, which has the view take in the pages laid out since and updates
 * the page box and status. Each document gets its own stop flag, and stopLayout sets it before a
 * document is replaced or the window goes, so an old job never writes for a new one.
 */
#include "reportpreview.h"

#include "base/threadpriority.h"

#include <QAction>
#include <QLabel>
#include <QPaintEvent>
#include <QPainter>
#include <QPrinter>
#include <QScrollBar>
#include <QSpinBox>
#include <QStatusBar>
#include <QThreadPool>
#include <QToolBar>
#include <QtConcurrent/QtConcurrentRun>

#include <cmath>

namespace {

// Space in pixels above, between and beside the sheets; it is added after zooming, so it stays 12
// at any zoom.
constexpr int GapPixels = 12;
// Zoom In multiplies by this and Zoom Out divides by it: two Zoom Ins from 1.0 give 1.5625.
constexpr double ZoomStep = 1.25;
// zoomBy clamps the zoom between these two bounds.
constexpr double SmallestZoom = 0.1;
constexpr double LargestZoom = 8.0;
// How often a preview looks for pages laid out since.
constexpr int GrowingMs = 100;

// Adds a toolbar action and names it, so it can be found by that name with findChild.
QAction *toolAction(QToolBar *tools, const char *name, const QString &text)
{
    QAction *action = tools->addAction(text);
    action->setObjectName(QLatin1String(name));
    return action;
}

} // namespace

ReportPageView::ReportPageView(QWidget *parent) : QAbstractScrollArea(parent)
{
    setObjectName(QStringLiteral("pages"));
    // The dark background shows in the gaps around the white sheets.
    viewport()->setBackgroundRole(QPalette::Dark);
    viewport()->setAutoFillBackground(true);
    verticalScrollBar()->setSingleStep(40);
}

void ReportPageView::setPages(std::shared_ptr<const ReportDocument> document,
                              std::shared_ptr<const ReportPages> pages, const QSizeF &sheet)
{
    m_renderer.reset(); // it refers to the document
    m_document = std::move(document);
    m_pages = std::move(pages);
    m_sheet = sheet;
    // Built only after the new document is stored, since the renderer is bound to *m_document.
    m_renderer.emplace(*m_document, m_sheet);
    // Zero and false make the next refresh see a change and take in whatever the new pages already
    // hold.
    m_pageCount = 0;
    m_counted = false;
    verticalScrollBar()->setValue(0);
    refresh();
}

void ReportPageView::refresh()
{
    // finished() is read before count(), so once it is true the count read after it includes the
    // last page.
    const bool counted = m_pages && m_pages->finished();
    const int count = m_pages ? m_pages->count() : 0;
    if (count == m_pageCount && counted == m_counted)
        return;
    // Uses the count before it is updated: with 5 pages known and page index 3 in sight, 5 <= 5
    // holds and the viewport repaints; at index 0 it does not, and only the scroll bars change.
    const bool grewInSight = m_pageCount <= currentPage() + 2;
    m_pageCount = count;
    updateScrollBars();
    // Pages painted before the total was known show it now.
    if (counted != m_counted || grewInSight)
        viewport()->update();
    m_counted = counted;
}

QSizeF ReportPageView::pagePixels() const
{
    // The sheet is in twips, 1440 to the inch: a width of 12240 twips at 96 dpi and zoom 1 gives
    // 816 pixels.
    return QSizeF(m_sheet.width() / 1440.0 * viewport()->logicalDpiX(),
                  m_sheet.height() / 1440.0 * viewport()->logicalDpiY()) *
           m_zoom;
}

int ReportPageView::pitch() const
{
    // A 1056-pixel page height gives a pitch of 1068.
    return int(std::ceil(pagePixels().height())) + GapPixels;
}

int ReportPageView::currentPage() const
{
    if (m_pageCount == 0)
        return 0;
    // The page under the middle of the viewport counts as current: with pitch 1068, scroll 1000
    // and height 600 the middle is 1300, which is page index 1.
    const int middle = verticalScrollBar()->value() + viewport()->height() / 2;
    return std::clamp(middle / pitch(), 0, m_pageCount - 1);
}

void ReportPageView::showPage(int page)
{
    // Out-of-range pages are clamped, so Previous on the first page and Next on the last stay
    // where they are.
    verticalScrollBar()->setValue(std::clamp(page, 0, std::max(0, m_pageCount - 1)) * pitch());
}

void ReportPageView::zoomBy(double factor)
{
    // Taken before the zoom changes, so the view returns to the same page afterwards.
    const int page = currentPage();
    m_zoom = std::clamp(m_zoom * factor, SmallestZoom, LargestZoom);
    // The ranges must grow first; otherwise showPage's value would be clamped to the old, smaller
    // range.
    updateScrollBars();
    showPage(page);
    viewport()->update();
}

void ReportPageView::fitWidth()
{
    // The page width at zoom 1; the zoomBy factor is the target zoom over the current one. With an
    // 840-pixel viewport, an 816-pixel page and zoom 2, the factor is (840 - 24) / 816 / 2 = 0.5,
    // which brings the zoom back to 1.
    const double width = pagePixels().width() / m_zoom;
    if (width > 0)
        zoomBy((viewport()->width() - 2 * GapPixels) / width / m_zoom);
}

void ReportPageView::updateScrollBars()
{
    const QSizeF page = pagePixels();
    // All pages at full pitch plus one more gap below the last. The ranges below never go
    // negative, even when the content is smaller than the viewport.
    const int height = m_pageCount * pitch() + GapPixels;
    const int width = int(std::ceil(page.width())) + 2 * GapPixels;
    verticalScrollBar()->setPageStep(viewport()->height());
    verticalScrollBar()->setRange(0, std::max(0, height - viewport()->height()));
    horizontalScrollBar()->setPageStep(viewport()->width());
    horizontalScrollBar()->setRange(0, std::max(0, width - viewport()->width()));
}

void ReportPageView::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    updateScrollBars();
}

void ReportPageView::scrollContentsBy(int, int)
{
    // The deltas are ignored: paintEvent works out every position from the scroll values, so the
    // whole viewport is repainted.
    viewport()->update();
    Q_EMIT currentPageChanged(currentPage());
}

void ReportPageView::paintEvent(QPaintEvent *event)
{
    if (!m_renderer || m_pageCount == 0)
        return;
    QPainter painter(viewport());
    painter.setRenderHint(QPainter::TextAntialiasing);
    const QSizeF size = pagePixels();
    const int top = verticalScrollBar()->value();
    const int contentWidth = int(std::ceil(size.width())) + 2 * GapPixels;
    // Centres the sheets when the viewport is wider than they are; otherwise they follow the
    // horizontal scroll.
    const double left = std::max(0, (viewport()->width() - contentWidth) / 2) + GapPixels -
                        horizontalScrollBar()->value();
    // Only pages crossing the damaged rectangle are drawn: with pitch 1068, scroll 2000 and rows 0
    // to 599 that is pages 1 to 2.
    const int first = std::max(0, (top + event->rect().top()) / pitch());
    const int last = std::min(m_pageCount - 1, (top + event->rect().bottom()) / pitch());
    for (int page = first; page <= last; ++page) {
        const QRectF sheet(QPointF(left, page * pitch() + GapPixels - top), size);
        painter.fillRect(sheet, Qt::white);
        painter.save();
        painter.setClipRect(sheet);
        painter.translate(sheet.topLeft());
        // The painter applies the zoom, so the renderer draws for zoom 1 at the viewport's dpi.
        painter.scale(m_zoom, m_zoom);
        m_renderer->paintPage(painter, *m_pages, page, viewport()->logicalDpiY());
        painter.restore();
    }
}

ReportPreview::ReportPreview(QThreadPool &threads, QWidget *owner)
    : QMainWindow(owner, Qt::Window), m_threads(threads),
      m_printer(std::make_shared<QPrinter>(QPrinter::HighResolution)),
      m_view(new ReportPageView(this)), m_tools(addToolBar(tr("Preview"))),
      m_page(new QSpinBox(this)), m_status(new QLabel(this))
{
    // Closing deletes the window, which also stops its layout through the destructor.
    setAttribute(Qt::WA_DeleteOnClose);
    // The layout places everything from the sheet's corner, margins included.
    m_printer->setFullPage(true);
    setCentralWidget(m_view);
    statusBar()->addWidget(m_status, 1);
    m_status->setObjectName(QStringLiteral("lblPages"));
    m_tools->setObjectName(QStringLiteral("tools"));
    m_tools->setMovable(false);
    connect(toolAction(m_tools, "actionFitWidth", tr("Fit Width")), &QAction::triggered, m_view,
            &ReportPageView::fitWidth);
    connect(toolAction(m_tools, "actionZoomIn", tr("Zoom In")), &QAction::triggered, m_view,
            [this] { m_view->zoomBy(ZoomStep); });
    connect(toolAction(m_tools, "actionZoomOut", tr("Zoom Out")), &QAction::triggered, m_view,
            [this] { m_view->zoomBy(1 / ZoomStep); });
    m_tools->addSeparator();
    connect(toolAction(m_tools, "actionFirstPage", tr("First Page")), &QAction::triggered, m_view,
            [this] { m_view->showPage(0); });
    connect(toolAction(m_tools, "actionPreviousPage", tr("Previous Page")), &QAction::triggered,
            m_view, [this] { m_view->showPage(m_view->currentPage() - 1); });
    m_page->setObjectName(QStringLiteral("spnPage"));
    // The view jumps only when the number is entered, not at each digit typed.
    m_page->setKeyboardTracking(false);
    m_tools->addWidget(m_page);
    connect(m_page, &QSpinBox::valueChanged, m_view,
            [this](int page) { m_view->showPage(page - 1); });
    connect(toolAction(m_tools, "actionNextPage", tr("Next Page")), &QAction::triggered, m_view,
            [this] { m_view->showPage(m_view->currentPage() + 1); });
    connect(toolAction(m_tools, "actionLastPage", tr("Last Page")), &QAction::triggered, m_view,
            [this] { m_view->showPage(m_view->pageCount() - 1); });
    connect(m_view, &ReportPageView::currentPageChanged, this, &ReportPreview::showProgress);
    m_growing.setInterval(GrowingMs);
    // Polls for new pages; showProgress stops the timer once every page is laid out.
    connect(&m_growing, &QTimer::timeout, this, &ReportPreview::showProgress);
}

ReportPreview::~ReportPreview()
{
    stopLayout();
}

void ReportPreview::stopLayout()
{
    m_growing.stop();
    // Only the old job holds this flag, so setting it stops that job alone; setDocument makes a
    // fresh flag for the next one.
    if (m_stop)
        *m_stop = true;
    // A report no longer shown reads no further.
    if (m_document && m_document->rows && !counted())
        m_document->rows->cancel();
}

void ReportPreview::setDocument(std::shared_ptr<const ReportDocument> document)
{
    stopLayout();
    m_document = std::move(document);
    m_pages = std::make_shared<ReportPages>();
    m_stop = std::make_shared<std::atomic_bool>(false);
    // The sheet is read from the preview's printer on the window's thread before the job starts.
    const QSizeF sheet = BandedRenderer::pageSize(m_printer.get());
    (void)QtConcurrent::run(
        &m_threads, [document = m_document, pages = m_pages, stop = m_stop, sheet] {
            ThreadPriority::yieldToCallPath();
            BandedRenderer(*document, sheet).paginate(*pages, [&stop] { return bool(*stop); });
        });
    m_view->setPages(m_document, m_pages, sheet);
    m_growing.start();
    // Called at once so the first pages show without waiting for a timer tick.
    showProgress();
}

QString ReportPreview::status() const
{
    return m_status->text();
}

void ReportPreview::showProgress()
{
    m_view->refresh();
    const int count = m_view->pageCount();
    const int current = count ? m_view->currentPage() + 1 : 0;
    {
        // Setting the range and value would otherwise emit valueChanged and scroll the view to the
        // page just shown.
        const QSignalBlocker quiet(m_page);
        // With no pages the range is 0 to 0 and the value 0; otherwise it is 1 to count.
        m_page->setRange(std::min(1, count), count);
        m_page->setValue(current);
    }
    const QString error = m_document ? m_document->rows->state().error : QString();
    if (!counted())
        m_status->setText(
            tr("Page %1 of %2 so far; the pages are still being counted").arg(current).arg(count));
    else if (!error.isEmpty() && !m_document->rows->cancelled())
        m_status->setText(tr("Page %1 of %2; the report could not be read to its end: %3")
                              .arg(current)
                              .arg(count)
                              .arg(error));
    else
        m_status->setText(tr("Page %1 of %2").arg(current).arg(count));
    if (counted())
        m_growing.stop();
}

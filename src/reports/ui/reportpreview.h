#pragma once

#include "reports/bandedrenderer.h"

#include <QAbstractScrollArea>
#include <QMainWindow>
#include <QTimer>

#include <atomic>
#include <memory>
#include <optional>

class QLabel;
class QPrinter;
class QSpinBox;
class QThreadPool;
class QToolBar;

// The pages of a report one under another, painted only where they are in sight, each from its
// own rows: a report of any length scrolls as a short one does.
class ReportPageView : public QAbstractScrollArea
{
    Q_OBJECT

public:
    explicit ReportPageView(QWidget *parent = nullptr);

    // The pages to show, laid out for `sheet` (twips) meanwhile by another thread.
    void setPages(std::shared_ptr<const ReportDocument> document,
                  std::shared_ptr<const ReportPages> pages, const QSizeF &sheet);
    // Takes in the pages laid out since, and the total once known.
    void refresh();

    int pageCount() const { return m_pageCount; }
    bool counted() const { return m_counted; }
    int currentPage() const;
    void showPage(int page);
    void zoomBy(double factor);
    void fitWidth();

Q_SIGNALS:
    void currentPageChanged(int page);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    QSizeF pagePixels() const;
    int pitch() const; // from one page's top to the next, in pixels
    void updateScrollBars();

    std::shared_ptr<const ReportDocument> m_document;
    std::shared_ptr<const ReportPages> m_pages;
    std::optional<BandedRenderer> m_renderer;
    QSizeF m_sheet;
    double m_zoom = 1.0;
    int m_pageCount = 0;
    bool m_counted = false;
};

// A report's preview window: its pages as a snapshot of the rows read when it ran, laid out on
// a thread of their own and shown as they come, the first at once; zoom, page by page, and
// print. The status says while the pages are still being counted.
class ReportPreview : public QMainWindow
{
    Q_OBJECT

public:
    // Lays out pages on `threads`.
    ReportPreview(QThreadPool &threads, QWidget *owner);
    ~ReportPreview() override;

    // Shows a report in place of the one shown before, laid out for the printer's sheet.
    void setDocument(std::shared_ptr<const ReportDocument> document);
    std::shared_ptr<const ReportDocument> document() const { return m_document; }

    // The printer the preview lays out for and prints with.
    std::shared_ptr<QPrinter> printer() const { return m_printer; }
    QToolBar *tools() const { return m_tools; }

    // The pages shown so far, and whether every page is laid out: their count is the total.
    int pageCount() const { return m_view->pageCount(); }
    bool counted() const { return m_view->counted(); }
    QString status() const;

private:
    void stopLayout();
    void showProgress();

    QThreadPool &m_threads;
    std::shared_ptr<QPrinter> m_printer;
    std::shared_ptr<const ReportDocument> m_document;
    std::shared_ptr<ReportPages> m_pages;
    std::shared_ptr<std::atomic_bool> m_stop;
    ReportPageView *m_view = nullptr;
    QToolBar *m_tools = nullptr;
    QSpinBox *m_page = nullptr;
    QLabel *m_status = nullptr;
    QTimer m_growing;
};

/*
 * Keeps one preview window per layout name, created on first use and reused after that, and gives
 * each one Print, Export PDF and Export CSV actions. Windows delete themselves on close, leaving a
 * null QPointer in the map, so the next show creates a fresh one. Printing and exporting go
 * through run on the shared pool, under a progress dialog of the preview. A non-empty error string
 * from a job is reported with Dialogs.
 */
#include "reportpreviews.h"

#include "base/dialogs.h"
#include "base/threadpriority.h"
#include "controls/ui/progressjob.h"
#include "reportpreview.h"
#include "reports/bandedrenderer.h"

#include <QAction>
#include <QDir>
#include <QPrintDialog>
#include <QPrinter>
#include <QToolBar>

namespace {

// A printer of a print job's own, set as `chosen` is: where, how many copies and how, on
// what sheet. The printer a preview chooses with and lays out for is the window's alone.
std::shared_ptr<QPrinter> printerAsChosen(const QPrinter &chosen)
{
    // A fresh printer for each job, so a later dialog on the preview's printer cannot change a job
    // that is still painting.
    auto printer = std::make_shared<QPrinter>(QPrinter::HighResolution);
    // The engine first: changing it carries over only some of the settings.
    printer->setOutputFormat(chosen.outputFormat());
    if (chosen.outputFormat() == QPrinter::NativeFormat)
        printer->setPrinterName(chosen.printerName());
    printer->setOutputFileName(chosen.outputFileName());
    printer->setFullPage(chosen.fullPage());
    printer->setPageLayout(chosen.pageLayout());
    printer->setResolution(chosen.resolution());
    printer->setCopyCount(chosen.copyCount());
    printer->setCollateCopies(chosen.collateCopies());
    printer->setDuplex(chosen.duplex());
    printer->setColorMode(chosen.colorMode());
    printer->setPageOrder(chosen.pageOrder());
    printer->setPaperSource(chosen.paperSource());
    printer->setDocName(chosen.docName());
    return printer;
}

} // namespace

ReportPreviews::ReportPreviews(Dialogs &dialogs, QWidget *owner)
    : m_dialogs(dialogs), m_owner(owner)
{
    // Reading, laying out and writing wait on each other and on the disk, not on the processor:
    // none of them may wait for another to end before it starts.
    m_threads.setMaxThreadCount(16);
}

ReportPreviews::~ReportPreviews()
{
    // Closed previews leave null pointers, and deleting null does nothing.
    for (auto &[name, preview] : m_previews)
        delete preview.data(); // stops its layout
    // Waits only after each layout's stop flag is set, so it does not wait for whole layouts to
    // finish.
    m_threads.waitForDone();
}

ReportPreview *ReportPreviews::preview(const QString &layoutName) const
{
    const auto found = m_previews.find(layoutName);
    // Null both for a layout never shown and for a preview closed since.
    return found == m_previews.end() ? nullptr : found->second.data();
}

void ReportPreviews::show(std::shared_ptr<const ReportDocument> document)
{
    const QString name = document->layout.name;
    // operator[] adds an empty pointer for a new layout; it is filled on first use or after the
    // window was closed.
    QPointer<ReportPreview> &preview = m_previews[name];
    if (!preview)
        preview = create(name);
    preview->setWindowTitle(document->layout.windowCaption);
    // The caption and name are read before the document is moved away.
    preview->setDocument(std::move(document));
    preview->showMaximized();
    preview->raise();
    preview->activateWindow();
}

ReportPreview *ReportPreviews::create(const QString &layoutName)
{
    auto *preview = new ReportPreview(m_threads, m_owner);
    preview->setObjectName(layoutName);
    QToolBar *tools = preview->tools();
    tools->addSeparator();
    QAction *print = tools->addAction(tr("Print..."));
    print->setObjectName(QStringLiteral("actionPrint"));
    // The connection goes with the action when the preview is deleted, so the captured raw pointer
    // is not used after that.
    connect(print, &QAction::triggered, this, [this, preview] { this->print(preview); });
    tools->addSeparator();
    QAction *pdf = tools->addAction(tr("Export PDF..."));
    pdf->setObjectName(QStringLiteral("actionExportPdf"));
    connect(pdf, &QAction::triggered, this, [this, preview] {
        exportTo(preview, tr("Export PDF"), tr("PDF files (*.pdf)"), &ReportExport::writePdf);
    });
    QAction *csv = tools->addAction(tr("Export CSV..."));
    csv->setObjectName(QStringLiteral("actionExportCsv"));
    connect(csv, &QAction::triggered, this, [this, preview] {
        exportTo(preview, tr("Export CSV"), tr("CSV files (*.csv)"), &ReportExport::writeCsv);
    });
    return preview;
}

void ReportPreviews::print(ReportPreview *preview)
{
    // The dialog edits the preview's own printer; the job gets a copy of those settings.
    QPrintDialog choice(preview->printer().get(), preview);
    if (choice.exec() != QDialog::Accepted)
        return;
    // The job paints on another thread meanwhile; Print again, or another report in this
    // preview, has the preview's printer to itself.
    const std::shared_ptr<QPrinter> printer = printerAsChosen(*preview->printer());
    const auto document = preview->document();
    const QString caption = document->layout.windowCaption;
    run(
        preview, tr("Printing the report \"%1\"...").arg(caption),
        [document, printer](const ReportExport::Progress &progress) {
            const bool drawn = BandedRenderer(*document, BandedRenderer::pageSize(printer.get()))
                                   .render(printer.get(), progress);
            // An empty string means success; the failure handler ignores the text and shows its
            // own message.
            return drawn ? QString() : QStringLiteral("not drawn");
        },
        [this, caption](const QString &) {
            m_dialogs.message(Dialogs::Icon::Exclamation, {},
                              tr("The report \"%1\" could not be drawn.").arg(caption));
        });
}

void ReportPreviews::exportTo(ReportPreview *preview, const QString &title, const QString &filter,
                              const Writer &write)
{
    const auto document = preview->document();
    const auto path = m_dialogs.saveFileName(title, QDir::homePath(), filter);
    // Nothing happens if the save dialog was cancelled or no document is shown.
    if (!document || !path)
        return;
    run(
        preview, tr("Writing %1...").arg(*path),
        [document, path = *path, write](const ReportExport::Progress &progress) {
            QString error;
            write(*document, path, &error, progress);
            // Success is judged by the error text: empty when the writer set none.
            return error;
        },
        [this, path = *path](const QString &error) {
            m_dialogs.message(Dialogs::Icon::Exclamation, {},
                              tr("The report could not be written to %1: %2").arg(path, error));
        });
}

void ReportPreviews::run(QWidget *window, const QString &label, ProgressJob::Work job,
                         std::function<void(const QString &)> failed)
{
    ProgressJob::run(
        m_threads, window, label,
        [job = std::move(job)](const ProgressJob::Progress &progress) {
            ThreadPriority::yieldToCallPath();
            return job(progress);
        },
        [failed = std::move(failed)](const std::optional<QString> &failure) {
            // A cancelled job (no value) and a successful one (empty text) report nothing.
            if (failure && !failure->isEmpty())
                failed(*failure);
        });
}

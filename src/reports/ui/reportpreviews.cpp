#include "reportpreviews.h"

#include "base/dialogs.h"
#include "reports/bandedrenderer.h"
#include "reports/reportexport.h"

#include <QAction>
#include <QDir>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QToolBar>

ReportPreviews::ReportPreviews(Dialogs &dialogs, QWidget *owner)
    : QObject(owner), m_dialogs(dialogs), m_owner(owner)
{
    setObjectName(QStringLiteral("reportPreviews"));
}

ReportPreviews::~ReportPreviews() = default;

ReportPreviews &ReportPreviews::of(Dialogs &dialogs, QWidget *owner)
{
    if (auto *existing = owner->findChild<ReportPreviews *>(QString(), Qt::FindDirectChildrenOnly))
        return *existing;
    return *new ReportPreviews(dialogs, owner);
}

QPrintPreviewDialog *ReportPreviews::preview(const QString &layoutName) const
{
    const auto found = m_previews.find(layoutName);
    return found == m_previews.end() ? nullptr : found->second.dialog.data();
}

void ReportPreviews::show(ReportDocument document)
{
    const QString name = document.layout.name;
    Preview &slot = m_previews[name];
    slot.document = std::make_shared<const ReportDocument>(std::move(document));
    if (!slot.dialog) {
        slot.dialog = create(name); // paints when first shown
    } else if (auto *pages = slot.dialog->findChild<QPrintPreviewWidget *>()) {
        pages->updatePreview();
    }
    slot.dialog->setWindowTitle(slot.document->layout.windowCaption);
    slot.dialog->showMaximized();
    slot.dialog->raise();
    slot.dialog->activateWindow();
}

QPrintPreviewDialog *ReportPreviews::create(const QString &layoutName)
{
    auto *dialog = new QPrintPreviewDialog(m_owner, Qt::Window);
    dialog->setObjectName(layoutName);
    dialog->setModal(false);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // The layout places everything from the sheet's corner, margins included.
    dialog->printer()->setFullPage(true);
    connect(dialog, &QPrintPreviewDialog::paintRequested, this,
            [this, layoutName](QPrinter *printer) { paint(layoutName, printer); });
    if (auto *tools = dialog->findChild<QToolBar *>()) {
        tools->addSeparator();
        QAction *pdf = tools->addAction(tr("Export PDF..."));
        pdf->setObjectName(QStringLiteral("actionExportPdf"));
        connect(pdf, &QAction::triggered, this, [this, layoutName] { exportPdf(layoutName); });
        QAction *csv = tools->addAction(tr("Export CSV..."));
        csv->setObjectName(QStringLiteral("actionExportCsv"));
        connect(csv, &QAction::triggered, this, [this, layoutName] { exportCsv(layoutName); });
    }
    return dialog;
}

void ReportPreviews::paint(const QString &layoutName, QPrinter *printer)
{
    const auto found = m_previews.find(layoutName);
    if (found == m_previews.end() || !found->second.document)
        return;
    const ReportDocument &document = *found->second.document;
    if (!BandedRenderer(document, BandedRenderer::pageSize(printer)).render(printer))
        m_dialogs.message(
            Dialogs::Icon::Exclamation, {},
            tr("The report \"%1\" could not be drawn.").arg(document.layout.windowCaption));
}

void ReportPreviews::exportPdf(const QString &layoutName)
{
    exportTo(layoutName, tr("Export PDF"), tr("PDF files (*.pdf)"),
             [](const ReportDocument &document, const QString &path, QString *error) {
                 return ReportExport::writePdf(document, path, error);
             });
}

void ReportPreviews::exportCsv(const QString &layoutName)
{
    exportTo(layoutName, tr("Export CSV"), tr("CSV files (*.csv)"),
             [](const ReportDocument &document, const QString &path, QString *error) {
                 return ReportExport::writeCsv(document, path, error);
             });
}

void ReportPreviews::exportTo(const QString &layoutName, const QString &title,
                              const QString &filter, const Writer &write)
{
    const auto &document = m_previews[layoutName].document;
    const auto path = m_dialogs.saveFileName(title, QDir::homePath(), filter);
    QString error;
    if (document && path && !write(*document, *path, &error))
        m_dialogs.message(Dialogs::Icon::Exclamation, {},
                          tr("The report could not be written to %1: %2").arg(*path, error));
}

#pragma once

#include "reports/reportdocument.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <map>
#include <memory>

class Dialogs;
class QPrintPreviewDialog;
class QPrinter;
class QWidget;

// The report previews, one a layout, each maximised and not modal, with print, PDF and CSV.
// A report already on screen is relabelled and shown again; the two activity reports share
// one window. The previews live on after the report window closes.
class ReportPreviews : public QObject
{
    Q_OBJECT

public:
    // The previews are windows of `owner`.
    ReportPreviews(Dialogs &dialogs, QWidget *owner);
    ~ReportPreviews() override;

    // Shows the document in its layout's preview.
    void show(ReportDocument document);

    // The preview of a layout ("rptCallActivity"), if it is open.
    QPrintPreviewDialog *preview(const QString &layoutName) const;

    // The previews of a main window, made on first use.
    static ReportPreviews &of(Dialogs &dialogs, QWidget *owner);

private:
    struct Preview
    {
        QPointer<QPrintPreviewDialog> dialog;
        std::shared_ptr<const ReportDocument> document;
    };

    QPrintPreviewDialog *create(const QString &layoutName);
    void paint(const QString &layoutName, QPrinter *printer);
    void exportPdf(const QString &layoutName);
    void exportCsv(const QString &layoutName);
    using Writer = std::function<bool(const ReportDocument &, const QString &, QString *)>;
    void exportTo(const QString &layoutName, const QString &title, const QString &filter,
                  const Writer &write);

    Dialogs &m_dialogs;
    QWidget *m_owner;
    std::map<QString, Preview> m_previews;
};

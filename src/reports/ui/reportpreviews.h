#pragma once

#include "controls/ui/progressjob.h"
#include "reports/reportdocument.h"
#include "reports/reportexport.h"

#include <QObject>
#include <QPointer>
#include <QThreadPool>

#include <functional>
#include <map>
#include <memory>

class Dialogs;
class ReportPreview;
class QWidget;

// The report previews, one a layout, each maximised and not modal, with print, PDF and CSV.
// A report already on screen is relabelled and shown again; the two activity reports share
// one window. The previews live on after the report window closes. Reading, laying out,
// printing and exporting all run on threads of the previews' own, never on the window's.
class ReportPreviews : public QObject
{
    Q_OBJECT

public:
    // The previews are windows of `owner`.
    ReportPreviews(Dialogs &dialogs, QWidget *owner);
    ~ReportPreviews() override;

    // Shows the document in its layout's preview, while its rows may still be coming in.
    void show(std::shared_ptr<const ReportDocument> document);

    // The preview of a layout ("rptCallActivity"), if it is open.
    ReportPreview *preview(const QString &layoutName) const;

    // Where reports are read, laid out and written.
    QThreadPool &threads() { return m_threads; }

private:
    ReportPreview *create(const QString &layoutName);
    void print(ReportPreview *preview);
    // Runs a job on the previews' threads, second to the call path, under a progress dialog
    // of `window` whose Cancel stops it; `failed` is told of a failure on the window's
    // thread, and nothing of a cancelled job.
    void run(QWidget *window, const QString &label, ProgressJob::Work job,
             std::function<void(const QString &)> failed);
    using Writer = std::function<bool(const ReportDocument &, const QString &, QString *,
                                      const ReportExport::Progress &)>;
    void exportTo(ReportPreview *preview, const QString &title, const QString &filter,
                  const Writer &write);

    Dialogs &m_dialogs;
    QWidget *m_owner;
    std::map<QString, QPointer<ReportPreview>> m_previews;
    QThreadPool m_threads;
};

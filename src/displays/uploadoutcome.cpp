/*
 * Turns an UploadOutcome into the title and message of the box shown when an upload ends.
 * NotStarted gives empty texts, because the user has already been told why.
 */
#include "uploadoutcome.h"

#include <QCoreApplication>

namespace {

// The struct is not a QObject and has no tr of its own, so texts are translated under the context
// "UploadOutcome".
QString tr(const char *text)
{
    return QCoreApplication::translate("UploadOutcome", text);
}

} // namespace

QString UploadOutcome::title() const
{
    switch (result) {
    case Result::NotStarted:
        return QString();
    case Result::Completed:
        return tr("Task Complete");
    case Result::Cancelled:
        return tr("Upload Cancelled");
    case Result::Failed:
        return tr("Upload Failed");
    }
    // This is reached only when result holds a value outside the enum, and it returns empty text.
    return QString();
}

QString UploadOutcome::message() const
{
    switch (result) {
    case Result::NotStarted:
        return QString();
    case Result::Completed:
        return dryRun ? tr("Upload to Display has completed. Debug mode: nothing was sent to "
                           "the display.")
                      : tr("Upload to Display has completed.");
    case Result::Cancelled:
        // A recordCount of 0 means the upload stopped before it had records to send, so no "x of
        // y" is given. For example, stopping after 40 of 512 gives "...after 40 of 512 records."
        return recordCount == 0 ? tr("Upload to Display was cancelled. Nothing was sent.")
                                : tr("Upload to Display was cancelled after %1 of %2 records.")
                                      .arg(recordsSent)
                                      .arg(recordCount);
    case Result::Failed:
        return tr("Upload to Display has failed: %1 of %2 records were sent (%3).")
            .arg(recordsSent)
            .arg(recordCount)
            .arg(reason);
    }
    return QString();
}

#include "uploadoutcome.h"

#include <QCoreApplication>

QString UploadOutcome::message() const
{
    const auto tr = [](const char *text) {
        return QCoreApplication::translate("UploadOutcome", text);
    };
    switch (result) {
    case Result::NotStarted:
        return QString();
    case Result::Completed:
        return dryRun ? tr("Upload to Display has completed. Debug mode: nothing was sent to "
                           "the display.")
                      : tr("Upload to Display has completed.");
    case Result::Cancelled:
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

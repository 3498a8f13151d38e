/*
 * Runs the work on the pool through QtConcurrent with a promise, and ties a future watcher to a
 * progress dialog that owns it. Progress moves the dialog's value, Cancel cancels the future, and
 * the end deletes the dialog and reports back.
 */
#include "progressjob.h"

#include <QFutureWatcher>
#include <QProgressDialog>
#include <QtConcurrent/QtConcurrentRun>

namespace ProgressJob {

namespace {

// A job that ends this soon shows no progress.
constexpr int ProgressDelayMs = 500;

} // namespace

void run(QThreadPool &pool, QWidget *window, const QString &label, Work work,
         std::function<void(const std::optional<QString> &)> finished)
{
    auto *progress = new QProgressDialog(label, QObject::tr("Cancel"), 0, 100, window);
    progress->setObjectName(QStringLiteral("progress"));
    progress->setMinimumDuration(ProgressDelayMs);
    // Neither closing nor resetting at 100 keeps the dialog until the finished handler deletes it.
    progress->setAutoClose(false);
    progress->setAutoReset(false);
    auto *watcher = new QFutureWatcher<QString>(progress);
    QObject::connect(watcher, &QFutureWatcherBase::progressValueChanged, progress,
                     &QProgressDialog::setValue);
    QObject::connect(progress, &QProgressDialog::canceled, watcher, &QFutureWatcherBase::cancel);
    QObject::connect(watcher, &QFutureWatcherBase::finished, progress,
                     [watcher, progress, finished = std::move(finished)] {
                         const QFuture<QString> future = watcher->future();
                         progress->deleteLater();
                         if (future.isCanceled())
                             finished(std::nullopt);
                         else
                             finished(future.resultCount() > 0 ? future.result() : QString());
                     });
    watcher->setFuture(
        QtConcurrent::run(&pool, [work = std::move(work)](QPromise<QString> &promise) {
            promise.setProgressRange(0, 100);
            promise.addResult(work([&promise](int percent) {
                promise.setProgressValue(percent);
                // Each report also asks whether Cancel was pressed, so the work stops only at its
                // own reports.
                return !promise.isCanceled();
            }));
        }));
}

} // namespace ProgressJob

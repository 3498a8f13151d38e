#pragma once

#include <QString>

#include <functional>
#include <optional>

class QThreadPool;
class QWidget;

// Work that takes a while, on a thread of a pool, under a progress dialog of the window it
// was started from: the window and the rest of the station live on meanwhile.
namespace ProgressJob {

// Told how far the work has gone, from 0 to 100; false when it is to stop.
using Progress = std::function<bool(int percent)>;
// Runs on the pool's thread and gives its failure, or nothing.
using Work = std::function<QString(const Progress &)>;

// Runs `work` under a progress dialog of `window` labelled `label`, whose Cancel stops it.
// `finished` is told on the window's thread how it ended: its failure, empty when there was
// none, or nothing at all when it was cancelled.
void run(QThreadPool &pool, QWidget *window, const QString &label, Work work,
         std::function<void(const std::optional<QString> &failure)> finished);

} // namespace ProgressJob

// What a message costs the whole station with 0, 50 and 500 calls open: the main window and
// its station on a pseudo-terminal receiver, offscreen. For each new call and each cancel, the
// time from its separator written to the normal list repainted; and the CPU time the whole
// process spends per message. Then the once-a-second work over every open call: the waiting
// check, and the refresh of the rows in sight.
#include "base/clock.h"
#include "base/dialogs.h"
#include "benchdatabase.h"
#include "benchsupport.h"
#include "engineprobe.h"
#include "intake/clsqueueitems.h"
#include "monitor/ui/queuelistview.h"
#include "pseudoterminal.h"
#include "shell/ui/frmmain.h"
#include "station/callstation.h"
#include "station/stationengine.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QSettings>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <vector>

using namespace std::chrono_literals;

namespace {

using Bench::message;
using Bench::percentile;

// Every box answered at once with its default; a message is printed.
class SilentDialogs final : public Dialogs
{
public:
    void message(Icon, const QString &, const QString &text) override
    {
        std::fprintf(stderr, "box: %s\n", qPrintable(text));
    }
    bool question(const QString &, const QString &, Icon) override { return false; }
    Action abortRetryIgnore(const QString &, const QString &) override { return Action::Ignore; }
    std::optional<QString> input(const QString &, const QString &, const QString &) override
    {
        return std::nullopt;
    }
    std::optional<QString> saveFileName(const QString &, const QString &, const QString &) override
    {
        return std::nullopt;
    }
    std::optional<QString> openFileName(const QString &, const QString &, const QString &) override
    {
        return std::nullopt;
    }
};

// Ends an event loop once a widget has painted.
class PaintWatch final : public QObject
{
public:
    PaintWatch(QWidget *widget, QEventLoop &loop) : m_loop(loop)
    {
        widget->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        // The loop stops once this paint event has been handled.
        if (event->type() == QEvent::Paint)
            m_loop.quit();
        return false;
    }

private:
    QEventLoop &m_loop;
};

double cpuMilliseconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

double millisecondsPer(const QElapsedTimer &timer, int times)
{
    return double(timer.nsecsElapsed()) / 1e6 / times;
}

void run(int open, int calls)
{
    QTemporaryDir dir;
    Bench::createDatabase(dir);
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, dir.filePath("config"));
    PseudoTerminal receiver;
    {
        QSettings settings(QStringLiteral("Corvalo"), QStringLiteral("Corvalo"));
        settings.setValue("Serial/COM1", receiver.slavePath());
        settings.setValue("Serial/ReceiverParity", "none");
        // A cancelled call leaves at once, so the list holds the open calls alone.
        settings.setValue("Settings/AutoRemoveCall", 0);
    }

    SystemClock clock;
    Bench::SilentSounds sounds;
    SilentDialogs dialogs;
    CallStation station({clock, sounds, dir.path()});
    frmMain window({station, dialogs, 1ms});
    if (!window.Load())
        qFatal("the station did not start");
    const StationState &live = station.state();
    auto *list = window.findChild<QueueListView *>(QStringLiteral("lvwQueue1"));

    for (int i = 0; i < open; i += 50) {
        const int filled = std::min(open, i + 50);
        QByteArray batch;
        for (int j = i; j < filled; ++j)
            batch += message("NN", j);
        receiver.write(batch);
        while (live.count(clsQueueItems::NormalQueue) < filled)
            QApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    // New calls join the end of the list: keep it in sight.
    QObject::connect(list->model(), &QAbstractItemModel::rowsInserted, list,
                     &QTreeView::scrollToBottom);
    QApplication::processEvents();

    QEventLoop loop;
    PaintWatch watch(list->viewport(), loop);
    std::vector<double> starts, ends;
    QElapsedTimer timer;
    const double cpuBefore = cpuMilliseconds();
    for (int i = 0; i < calls; ++i) {
        for (const char *code : {"NN", "NC"}) {
            timer.start();
            receiver.write(message(code, 5000 + i));
            loop.exec();
            (code[1] == 'N' ? starts : ends).push_back(double(timer.nsecsElapsed()) / 1e6);
        }
    }
    const double cpuPerMessage = (cpuMilliseconds() - cpuBefore) / (2.0 * calls);

    const int ticks = 100;
    // Timed on the engine's own thread, where the check runs.
    const double checkMs = EngineProbe::onEngine(station, [&](StationEngine &engine) {
        QElapsedTimer check;
        check.start();
        for (int i = 0; i < ticks; ++i)
            EngineProbe::waitingAlarms(engine).check();
        return millisecondsPer(check, ticks);
    });
    // An empty list has no rows to refresh, and paints nothing.
    double refreshMs = 0;
    if (open > 0) {
        timer.start();
        for (int i = 0; i < ticks; ++i) {
            list->refreshVisibleRows();
            loop.exec();
        }
        refreshMs = millisecondsPer(timer, ticks);
    }

    std::printf("%4d open: separator to repainted, new call median %.3f ms (p99 %.3f), cancel "
                "median %.3f ms (p99 %.3f); CPU %.3f ms per message; each second: waiting "
                "check %.3f ms, rows in sight refreshed and repainted %.3f ms\n",
                open, percentile(starts, 0.5), percentile(starts, 0.99), percentile(ends, 0.5),
                percentile(ends, 0.99), cpuPerMessage, checkMs, refreshMs);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int calls = argc > 1 ? QByteArray(argv[1]).toInt() : 200;
    for (const int open : {0, 50, 500})
        run(open, calls);
    return 0;
}

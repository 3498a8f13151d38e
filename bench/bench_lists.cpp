// What a message costs the live lists with 0, 50 and 500 calls open: the time from its
// separator written to a pseudo-terminal to the list repainted, and the CPU time the whole
// process spends per message. Then the once-a-second work: the waiting check over every open
// call and the refresh of the rows on the screen.
#include "intake/clsqueueitems.h"
#include "intake/receiverport.h"
#include "intake/soundplayer.h"
#include "monitor/queuelistmodel.h"
#include "monitor/waitingalarms.h"
#include "pseudoterminal.h"
#include "station/clock.h"
#include "station/runtimesettings.h"
#include "store/database.h"
#include "store/installeddatabase.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTreeView>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>
#include <vector>

namespace {

class SilentSounds final : public SoundPlayer
{
public:
    void play(const QString &) override {}
};

// A list that tells when it has painted.
class TimedView final : public QTreeView
{
public:
    std::function<void()> painted;

protected:
    void paintEvent(QPaintEvent *event) override
    {
        QTreeView::paintEvent(event);
        if (painted)
            painted();
    }
};

double cpuMilliseconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

double percentile99(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, size_t(0.99 * double(values.size())))];
}

QByteArray message(const char *code, int point)
{
    return QByteArray(code) + QByteArray::number(point).rightJustified(4, '0') + '\r';
}

void run(int open, int calls)
{
    QTemporaryDir dir;
    const QString path = Database::filePath(dir.path());
    QString error;
    if (!createDatabaseFromScript(path, QStringLiteral(CORVALO_DATABASE_SCRIPT), &error))
        qFatal("%s", qPrintable(error));
    QSqlDatabase conn = QSqlDatabase::addDatabase(QLatin1String(Database::DriverName),
                                                  QStringLiteral("bench%1").arg(open));
    if (!Database::OpenDatabaseConnection(conn, path))
        qFatal("cannot open %s", qPrintable(path));

    RuntimeSettings settings;
    SystemClock clock;
    SilentSounds sounds;
    clsQueueItems queue(settings, clock, sounds);
    queue.Init(conn, 3600);
    for (int i = 0; i < open; ++i)
        queue.ProcessCallPoint(QString::fromLatin1(message("NN", i)));

    QueueListModel model(queue, clsQueueItems::NormalQueue, settings, clock);
    TimedView view;
    view.setModel(&model);
    view.resize(640, 300);
    view.show();
    WaitingAlarms alarms(queue, settings, clock, sounds);

    PseudoTerminal receiver;
    ReceiverPort port;
    QObject::connect(&port, &ReceiverPort::messagesArrived, &queue,
                     &clsQueueItems::ProcessCallPoint);
    SerialLine line;
    line.device = receiver.slavePath();
    line.parity = QSerialPort::NoParity;
    if (port.TestAndOpenPort(line))
        qFatal("cannot open the pseudo-terminal");

    QEventLoop loop;
    view.painted = [&loop] { loop.quit(); };
    // New calls join the end of the list: keep it in sight.
    QObject::connect(&model, &QAbstractItemModel::rowsInserted, &view, &QTreeView::scrollToBottom);
    QApplication::processEvents();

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

    QElapsedTimer tick;
    tick.start();
    const int ticks = 100;
    for (int i = 0; i < ticks; ++i)
        alarms.check();
    const double checkMs = double(tick.nsecsElapsed()) / 1e6 / ticks;
    tick.start();
    for (int i = 0; i < ticks; ++i) {
        model.refreshRows(view.indexAt(QPoint(0, 0)).row(),
                          view.indexAt(QPoint(0, view.viewport()->height() - 1)).row());
        loop.exec();
    }
    const double refreshMs = double(tick.nsecsElapsed()) / 1e6 / ticks;

    std::printf("%4d open: separator to repainted, new call median %.3f ms (p99 %.3f), "
                "cancel median %.3f ms (p99 %.3f); CPU %.3f ms per message; "
                "each second: waiting check %.3f ms, visible rows repainted %.3f ms\n",
                open, median(starts), percentile99(starts), median(ends), percentile99(ends),
                cpuPerMessage, checkMs, refreshMs);
    port.close();
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    const int calls = argc > 1 ? QByteArray(argv[1]).toInt() : 200;
    for (const int open : {0, 50, 500})
        run(open, calls);
    return 0;
}

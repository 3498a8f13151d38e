// Meets each of Qt's thread warnings in a test function of its own, and an ordinary warning in
// another, for tst_threadwarnings to see how each ends.
#include <QTest>
#include <QThread>
#include <QTimer>

#include <thread>

namespace {

// Runs `work` on a thread of its own, then takes the events meanwhile, as a test waiting for
// a condition does.
template <typename Work> void onAnotherThread(Work work)
{
    std::thread(work).join();
    QCoreApplication::processEvents();
}

} // namespace

class tst_ThreadWarningMaker : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void timerStartedFromAnotherThread()
    {
        QTimer timer;
        onAnotherThread([&timer] { timer.start(60000); });
    }

    void timerStoppedFromAnotherThread()
    {
        QTimer timer;
        timer.start(60000);
        onAnotherThread([&timer] { timer.stop(); });
    }

    void childOfAParentOnAnotherThread()
    {
        QObject parent;
        onAnotherThread([&parent] { QObject child(&parent); });
    }

    void childMadeHereOfAParentOnAnotherThread()
    {
        QThread other;
        QObject parent;
        parent.moveToThread(&other);
        QObject child(&parent);
    }

    void anOrdinaryWarning() { qWarning("an ordinary warning"); }
};

QTEST_GUILESS_MAIN(tst_ThreadWarningMaker)
#include "threadwarningmaker.moc"

#include "enginethread.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QEvent>

namespace {

const auto JobsQueued = QEvent::Type(QEvent::User);

} // namespace

void EngineThread::JobState::finish()
{
    if (m_finished.exchange(true, std::memory_order_acq_rel))
        return;
    m_waiter->wakeUp();
}

void EngineThread::Runner::customEvent(QEvent *)
{
    // Its only events are the queue's; the event's own fields are read by nobody, as they
    // cross without the queue's lock.
    m_thread.runQueued();
}

void EngineThread::Rendezvous::open()
{
    // Told under the lock: the waiter may return, and this end with it, as soon as it is free.
    const std::lock_guard lock(m_mutex);
    m_open = true;
    m_opened.notify_one();
}

void EngineThread::Rendezvous::wait()
{
    std::unique_lock lock(m_mutex);
    m_opened.wait(lock, [this] { return m_open; });
}

EngineThread::EngineThread()
{
    m_thread.setObjectName(QStringLiteral("Corvalo engine"));
    // Qt's own wait for a thread's end is made of parts a thread checker cannot see; this end
    // is one it can, so that what the engine touched last is known to come before what follows.
    QObject::connect(
        &m_thread, &QThread::finished, &m_thread, [this] { m_ended.open(); }, Qt::DirectConnection);
    m_thread.start();
    m_runner.moveToThread(&m_thread);
}

EngineThread::~EngineThread()
{
    // Told as a job, after those before it, rather than woken from this thread once more.
    post([this] { m_thread.quit(); });
    m_thread.wait();
    m_ended.wait();
}

void EngineThread::waitFor(const Job &job)
{
    while (!job.isFinished())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

QAbstractEventDispatcher *EngineThread::callerDispatcher()
{
    return QAbstractEventDispatcher::instance();
}

void EngineThread::post(std::function<void()> work)
{
    // One event wakes the engine for all the jobs queued before it runs. It is posted under
    // the lock, so that its hand-off, the thread's wake-up included, is the queue's too.
    const std::lock_guard lock(m_mutex);
    m_queue.push_back(std::move(work));
    if (m_queue.size() == 1)
        QCoreApplication::postEvent(&m_runner, new QEvent(JobsQueued));
}

void EngineThread::runQueued()
{
    // One at a time, each taken only when the one before has run, so that the order holds
    // whatever a job does.
    for (;;) {
        std::function<void()> job;
        {
            const std::lock_guard lock(m_mutex);
            if (m_queue.empty())
                return;
            job = std::move(m_queue.front());
            m_queue.pop_front();
        }
        job();
    }
}

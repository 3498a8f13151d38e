#pragma once

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QEventLoop>
#include <QFuture>
#include <QObject>
#include <QPromise>
#include <QThread>

#include <memory>
#include <optional>
#include <type_traits>

// The thread the call path runs on. Work is handed to it as a function that runs there; the
// caller waits for its result. The engine never waits for its callers: it only queues signals
// to them, so the two can never wait on each other.
class EngineThread
{
    // A job's end, shared by the job and the threads waiting for it, so that neither holds
    // anything of the other's. Finished once, when told or when the job lets go of it; the
    // waiting thread wakes then.
    class JobState
    {
    public:
        explicit JobState(QAbstractEventDispatcher *waiter) : m_waiter(waiter)
        {
            m_promise.start();
        }
        ~JobState() { finish(); }
        JobState(const JobState &) = delete;
        JobState &operator=(const JobState &) = delete;

        QFuture<void> future() { return m_promise.future(); }
        void finish()
        {
            if (m_promise.future().isFinished())
                return;
            m_promise.finish();
            m_waiter->wakeUp();
        }

    private:
        QPromise<void> m_promise;
        QAbstractEventDispatcher *m_waiter;
    };

public:
    // What a job that ends later calls once it is over. A job that lets go of every copy
    // uncalled (the engine went first) is over all the same.
    class JobEnd
    {
    public:
        explicit JobEnd(std::shared_ptr<JobState> state) : m_state(std::move(state)) {}
        void operator()() const { m_state->finish(); }

    private:
        std::shared_ptr<JobState> m_state;
    };

    EngineThread()
    {
        m_thread.setObjectName(QStringLiteral("Corvalo engine"));
        m_thread.start();
        m_context.moveToThread(&m_thread);
    }

    ~EngineThread()
    {
        m_thread.quit();
        m_thread.wait();
    }

    EngineThread(const EngineThread &) = delete;
    EngineThread &operator=(const EngineThread &) = delete;

    QThread *thread() { return &m_thread; }

    // Runs `work` on the engine thread and returns its result; the calling thread waits.
    template <typename Work> auto run(Work &&work)
    {
        using Result = std::invoke_result_t<Work>;
        if constexpr (std::is_void_v<Result>) {
            QMetaObject::invokeMethod(&m_context, std::forward<Work>(work),
                                      Qt::BlockingQueuedConnection);
        } else {
            std::optional<Result> result;
            QMetaObject::invokeMethod(
                &m_context, [&] { result.emplace(work()); }, Qt::BlockingQueuedConnection);
            return std::move(*result);
        }
    }

    // Starts work that may take a while on the engine thread, handing it the JobEnd it calls
    // once it is over: at once, or later from the engine's own events. The future says when.
    template <typename Work> QFuture<void> start(Work &&work)
    {
        auto state = std::make_shared<JobState>(QAbstractEventDispatcher::instance());
        QFuture<void> over = state->future();
        post([work = std::forward<Work>(work), end = JobEnd(std::move(state))]() mutable {
            work(end);
        });
        return over;
    }

    // Waits until a job is over. The calling thread handles its events meanwhile (a window
    // keeps painting what the engine tells it), and none of them ends the wait early: not a
    // second request for the same job, nor the application's exit.
    static void waitFor(const QFuture<void> &job)
    {
        while (!job.isFinished())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }

    // Hands `work` to the engine thread without waiting for it.
    template <typename Work> void post(Work &&work)
    {
        QMetaObject::invokeMethod(&m_context, std::forward<Work>(work), Qt::QueuedConnection);
    }

private:
    QThread m_thread;
    QObject m_context;
};

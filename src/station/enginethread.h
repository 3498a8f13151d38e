#pragma once

#include <QObject>
#include <QThread>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <type_traits>

class QAbstractEventDispatcher;

// The thread the call path runs on. Work is handed to it as a function that runs there; the
// caller waits for its result. The engine never waits for its callers: it only queues signals
// to them, so the two can never wait on each other.
//
// Jobs and their results pass through a queue and a flag of the standard library rather than
// through Qt's event queue alone, so that a thread checker sees every hand-off.
class EngineThread
{
    // A job's end, shared by the job and the threads waiting for it, so that neither holds
    // anything of the other's. Finished once, when told or when the job lets go of it; the
    // waiting thread wakes then.
    class JobState
    {
    public:
        explicit JobState(QAbstractEventDispatcher *waiter) : m_waiter(waiter) {}
        ~JobState() { finish(); }
        JobState(const JobState &) = delete;
        JobState &operator=(const JobState &) = delete;

        bool isFinished() const { return m_finished.load(std::memory_order_acquire); }
        void finish();

    private:
        std::atomic<bool> m_finished = false;
        QAbstractEventDispatcher *m_waiter;
    };

    // The context the jobs run in, on the engine thread.
    class Runner : public QObject
    {
    public:
        explicit Runner(EngineThread &thread) : m_thread(thread) {}

    protected:
        void customEvent(QEvent *event) override;

    private:
        EngineThread &m_thread;
    };

    // Where a caller waits for a job it handed over.
    class Rendezvous
    {
    public:
        void open();
        void wait();

    private:
        std::mutex m_mutex;
        std::condition_variable m_opened;
        bool m_open = false;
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

    // A job started to end later, as seen by those who wait for it.
    class Job
    {
    public:
        bool isFinished() const { return m_state->isFinished(); }

    private:
        friend class EngineThread;
        explicit Job(std::shared_ptr<const JobState> state) : m_state(std::move(state)) {}
        std::shared_ptr<const JobState> m_state;
    };

    EngineThread();
    ~EngineThread();
    EngineThread(const EngineThread &) = delete;
    EngineThread &operator=(const EngineThread &) = delete;

    QThread *thread() { return &m_thread; }

    // Runs `work` on the engine thread and returns its result; the calling thread waits.
    template <typename Work> auto run(Work &&work)
    {
        using Result = std::invoke_result_t<Work>;
        Rendezvous done;
        if constexpr (std::is_void_v<Result>) {
            post([&] {
                work();
                done.open();
            });
            done.wait();
        } else {
            std::optional<Result> result;
            post([&] {
                result.emplace(work());
                done.open();
            });
            done.wait();
            return std::move(*result);
        }
    }

    // Starts work that may take a while on the engine thread, handing it the JobEnd it calls
    // once it is over: at once, or later from the engine's own events.
    template <typename Work> Job start(Work &&work)
    {
        auto state = std::make_shared<JobState>(callerDispatcher());
        Job over(state);
        post([work = std::forward<Work>(work), end = JobEnd(std::move(state))]() mutable {
            work(end);
        });
        return over;
    }

    // Waits until a job is over. The calling thread handles its events meanwhile (a window
    // keeps painting what the engine tells it), and none of them ends the wait early: not a
    // second request for the same job, nor the application's exit.
    static void waitFor(const Job &job);

    // Hands `work` to the engine thread without waiting for it.
    void post(std::function<void()> work);

private:
    static QAbstractEventDispatcher *callerDispatcher();
    void runQueued();

    QThread m_thread;
    Rendezvous m_ended; // the engine thread's last word
    Runner m_runner{*this};
    std::mutex m_mutex;
    std::deque<std::function<void()>> m_queue; // guarded by m_mutex
};

#pragma once

#include <QCoreApplication>
#include <QEventLoop>
#include <QObject>
#include <QThread>

#include <optional>
#include <type_traits>

// The thread the call path runs on. Work is handed to it as a function that runs there; the
// caller waits for its result. The engine never waits for its callers: it only queues signals
// to them, so the two can never wait on each other.
class EngineThread
{
public:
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

    // The same for work that may take a while: the calling thread keeps handling its events
    // (a window keeps painting what the engine tells it meanwhile).
    template <typename Work> void runWhileResponsive(Work &&work)
    {
        QEventLoop loop;
        QMetaObject::invokeMethod(
            &m_context,
            [&] {
                work();
                QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
            },
            Qt::QueuedConnection);
        loop.exec();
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

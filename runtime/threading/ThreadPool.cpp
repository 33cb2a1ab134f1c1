#include "runtime/threading/ThreadPool.h"

#include "runtime/threading/UnhandledException.h"

#include <QRunnable>
#include <QThread>
#include <QThreadPool>

#include <algorithm>
#include <deque>
#include <mutex>
#include <optional>

namespace Runtime {

namespace {

// Jobs wait in our own queue under our own mutex. QThreadPool only ever runs one shared,
// stateless runnable that takes the oldest job, so no object of ours travels through Qt's
// (uninstrumented) queue and every hand-over between threads is visible to race checkers.
class TakeOldestJob final : public QRunnable {
public:
    TakeOldestJob() { setAutoDelete(false); }
    void run() override;   // on a pool thread
};

class Pool {
public:
    static Pool& Instance()
    {
        static Pool pool;
        return pool;
    }

    Pool() { m_threads.setMaxThreadCount(std::max(ThreadPool::MinThreads, QThread::idealThreadCount())); }

    void Post(std::function<void()> job)
    {
        {
            std::lock_guard lock(m_mutex);
            m_jobs.push_back(std::move(job));
        }
        m_threads.start(&m_runner);
    }

    bool WaitForIdle(std::chrono::milliseconds timeout)
    {
        return m_threads.waitForDone(static_cast<int>(timeout.count()));
    }

    // On a pool thread.
    void RunOne()
    {
        std::optional<std::function<void()>> job;
        {
            std::lock_guard lock(m_mutex);
            if (m_jobs.empty())
                return;
            job.emplace(std::move(m_jobs.front()));
            m_jobs.pop_front();
        }
        InvokeReportingFailure(*job);
    }

private:
    std::mutex m_mutex;
    std::deque<std::function<void()>> m_jobs;
    TakeOldestJob m_runner;
    QThreadPool m_threads;   // last member: destroyed first, waiting for running jobs
};

void TakeOldestJob::run()
{
    Pool::Instance().RunOne();
}

} // namespace

void ThreadPool::Post(std::function<void()> job)
{
    Pool::Instance().Post(std::move(job));
}

bool ThreadPool::WaitForIdle(std::chrono::milliseconds timeout)
{
    return Pool::Instance().WaitForIdle(timeout);
}

} // namespace Runtime

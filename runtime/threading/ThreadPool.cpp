#include "runtime/threading/ThreadPool.h"

#include "runtime/threading/UnhandledException.h"

#include <QRunnable>
#include <QThread>
#include <QThreadPool>

#include <algorithm>
#include <deque>
#include <filesystem>
#include <list>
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

struct PoolJob {
    std::function<void()> run;
    std::source_location from;
};

// "Function (File.cpp:123)": enough to find where the job was posted.
std::string DescribeJob(const std::source_location& from)
{
    return std::string(from.function_name()) + " (" + std::filesystem::path(from.file_name()).filename().string() + ":"
         + std::to_string(from.line()) + ")";
}

class Pool {
public:
    static Pool& Instance()
    {
        static Pool pool;
        return pool;
    }

    Pool() { m_threads.setMaxThreadCount(std::max(ThreadPool::MinThreads, QThread::idealThreadCount())); }

    void Post(std::function<void()> job, std::source_location from)
    {
        {
            std::lock_guard lock(m_mutex);
            m_jobs.push_back({std::move(job), from});
        }
        m_threads.start(&m_runner);
    }

    bool WaitForIdle(std::chrono::milliseconds timeout)
    {
        return m_threads.waitForDone(static_cast<int>(timeout.count()));
    }

    std::vector<std::string> Work()
    {
        std::lock_guard lock(m_mutex);
        std::vector<std::string> work;
        for (const auto& from : m_running)
            work.push_back(DescribeJob(from));
        for (const auto& job : m_jobs)
            work.push_back(DescribeJob(job.from));
        return work;
    }

    // On a pool thread.
    void RunOne()
    {
        std::optional<std::function<void()>> job;
        std::list<std::source_location>::iterator running;
        {
            std::lock_guard lock(m_mutex);
            if (m_jobs.empty())
                return;
            job.emplace(std::move(m_jobs.front().run));
            running = m_running.insert(m_running.end(), m_jobs.front().from);
            m_jobs.pop_front();
        }
        InvokeReportingFailure(*job);
        job.reset();   // what it holds goes while it is still listed as running
        std::lock_guard lock(m_mutex);
        m_running.erase(running);
    }

private:
    std::mutex m_mutex;
    std::deque<PoolJob> m_jobs;
    std::list<std::source_location> m_running;
    TakeOldestJob m_runner;
    QThreadPool m_threads;   // last member: destroyed first, waiting for running jobs
};

void TakeOldestJob::run()
{
    Pool::Instance().RunOne();
}

} // namespace

void ThreadPool::Post(std::function<void()> job, std::source_location from)
{
    Pool::Instance().Post(std::move(job), from);
}

bool ThreadPool::WaitForIdle(std::chrono::milliseconds timeout)
{
    return Pool::Instance().WaitForIdle(timeout);
}

std::vector<std::string> ThreadPool::Work()
{
    return Pool::Instance().Work();
}

} // namespace Runtime

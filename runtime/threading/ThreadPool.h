#pragma once

#include <chrono>
#include <functional>

namespace Runtime {

// The bounded pool that runs blocking work (HTTP, SQLite, files, decoding) as plain
// blocking code, and the work that timers hand on. Jobs start in the order posted.
class ThreadPool {
public:
    // At least this many threads, more on machines with more cores: jobs block on I/O,
    // so the pool is not sized to the cores alone.
    static constexpr int MinThreads = 8;

    // Runs `job` on a pool thread; what it throws is reported as an unhandled exception.
    // Any thread.
    static void Post(std::function<void()> job);

    // Waits until no job is queued or running; false when `timeout` passed first.
    static bool WaitForIdle(std::chrono::milliseconds timeout);
};

} // namespace Runtime

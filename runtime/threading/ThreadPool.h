#pragma once

#include <chrono>
#include <functional>
#include <source_location>
#include <string>
#include <vector>

namespace Runtime {

// The bounded pool that runs blocking work (HTTP, SQLite, files, decoding) as plain
// blocking code, and the work that timers hand on. Jobs start in the order posted.
class ThreadPool {
public:
    // At least this many threads, more on machines with more cores: jobs block on I/O,
    // so the pool is not sized to the cores alone.
    static constexpr int MinThreads = 8;

    // Runs `job` on a pool thread; what it throws is reported as an unhandled exception.
    // `from` names the job in Work(). Any thread.
    static void Post(std::function<void()> job, std::source_location from = std::source_location::current());

    // Waits until no job is queued or running; false when `timeout` passed first.
    static bool WaitForIdle(std::chrono::milliseconds timeout);

    // The jobs running, then those queued, each named by where it was posted from
    // ("Function (File.cpp:123)"). Any thread.
    static std::vector<std::string> Work();
};

} // namespace Runtime

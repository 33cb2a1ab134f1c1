// Cost of one log line: a line at the active level (formatted, with the time, the thread
// and the process's memory figures, and written to VxNativeLog.txt in a scratch local
// folder) and a line below the level, which must cost next to nothing.

#include "platform/WinUtils/Log/FileLogger.h"
#include "platform/WinUtils/Log/Logger.h"
#include "runtime/storage/StorageRoots.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using Veltrix::WinUtils::Log::FileLogger;
using Veltrix::WinUtils::Log::Logger;

// A fresh app data folder for one benchmark run, removed afterwards.
class ScratchLog {
public:
    explicit ScratchLog(Logger::LogLevel level)
        : m_folder(fs::temp_directory_path() / ("logger_bench." + std::to_string(getpid())))
    {
        Runtime::StorageRoots::SetAppDataFolder(m_folder);
        Logger::SetLevel(level);
        FileLogger::Clear();
    }
    ~ScratchLog()
    {
        FileLogger::Stop();
        Runtime::StorageRoots::SetAppDataFolder({});
        fs::remove_all(m_folder);
    }

private:
    fs::path m_folder;
};

void BM_LineAtLevel(benchmark::State& state)
{
    ScratchLog scratch(Logger::LogLevel::INFO);
    int i = 0;
    for (auto _ : state)
        Logger::InfoT("Bench", "Loaded {0} frames of {1}", ++i, "idle");
}
BENCHMARK(BM_LineAtLevel);

void BM_LineBelowLevel(benchmark::State& state)
{
    ScratchLog scratch(Logger::LogLevel::ERROR);
    int i = 0;
    for (auto _ : state) {
        Logger::DebugT("Bench", "Loaded {0} frames of {1}", ++i, "idle");
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_LineBelowLevel);

} // namespace

BENCHMARK_MAIN();

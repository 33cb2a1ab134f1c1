// Cost of reporting one analytics event on the caller's thread (building the record and
// posting its storage; the database write happens on the queue's own thread), and of
// storing 1000 events posted in a burst in "bqevents.db" (the queue commits whatever
// waits at each storage step in one transaction). The database lives in the system's
// temporary folder; the device facts are the machine's own.

#include "network/Analytics/BigQuery/BigQueryTracker.h"
#include "network/Analytics/BigQuery/BigQueryWorker.h"
#include "runtime/storage/StorageRoots.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using Veltrix::Gleamnet::Analytics::BigQuery::BigQueryTracker;
using Veltrix::Gleamnet::Analytics::BigQuery::BigQueryWorker;

// A worker and tracker over a fresh "bqevents.db", removed afterwards.
class ScratchQueue {
public:
    ScratchQueue() : m_folder(fs::temp_directory_path() / ("event_queue_bench." + std::to_string(getpid())))
    {
        fs::create_directories(m_folder);
        Runtime::StorageRoots::SetAppDataFolder(m_folder);
        Worker->SetMaxStoredEvents(1'000'000);
        Worker->Init();
        Tracker->SetBigQueryWorker(Worker);
        Tracker->Init();
    }
    ~ScratchQueue()
    {
        WaitForStored(m_posted);
        Tracker.reset();
        Worker.reset();
        Runtime::StorageRoots::SetAppDataFolder({});
        fs::remove_all(m_folder);
    }

    void Add()
    {
        Tracker->AddEvent("video-share", "recording-start", {}, "main", 42, std::nullopt, {}, {}, true);
        ++m_posted;
    }
    void WaitForStored(int32_t count)
    {
        while (Worker->PendingEventCount() < count) {
            QCoreApplication::processEvents();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    int32_t Posted() const { return m_posted; }

    std::shared_ptr<BigQueryWorker> Worker = std::make_shared<BigQueryWorker>();
    std::shared_ptr<BigQueryTracker> Tracker = std::make_shared<BigQueryTracker>();

private:
    fs::path m_folder;
    int32_t m_posted = 0;
};

void BM_AddEventOnCallerThread(benchmark::State& state)
{
    ScratchQueue queue;
    for (auto _ : state)
        queue.Add();
}
BENCHMARK(BM_AddEventOnCallerThread)->Iterations(2000)->Unit(benchmark::kMicrosecond);

void BM_Store1000Events(benchmark::State& state)
{
    ScratchQueue queue;
    for (auto _ : state) {
        for (int i = 0; i < 1000; ++i)
            queue.Add();
        queue.WaitForStored(queue.Posted());
    }
}
BENCHMARK(BM_Store1000Events)->Iterations(2)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

// Cost of the settings store's durable write (WAL synced at every commit) and of a read,
// on a database in the system's temporary folder.

#include "runtime/settings/SettingsStore.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// A fresh settings database for one benchmark run, removed afterwards.
class ScratchStore {
public:
    ScratchStore()
        : m_folder(fs::temp_directory_path() / ("settings_bench." + std::to_string(getpid())))
    {
        fs::create_directories(m_folder);
        m_store = Runtime::SettingsStore::Open(m_folder / "settings.db");
    }
    ~ScratchStore()
    {
        m_store.reset();
        fs::remove_all(m_folder);
    }
    Runtime::SettingsValues Values() { return m_store->LocalSettings().Values(); }

private:
    fs::path m_folder;
    std::shared_ptr<Runtime::SettingsStore> m_store;
};

void BM_WriteThenRead(benchmark::State& state)
{
    ScratchStore scratch;
    auto values = scratch.Values();
    int32_t counter = 0;
    for (auto _ : state) {
        values.Insert("FoodEatenCounter", ++counter);
        benchmark::DoNotOptimize(values.TryLookup<int32_t>("FoodEatenCounter"));
    }
}
BENCHMARK(BM_WriteThenRead)->Unit(benchmark::kMicrosecond);

void BM_Read(benchmark::State& state)
{
    ScratchStore scratch;
    auto values = scratch.Values();
    values.Insert("languageOverride", "de-DE");
    for (auto _ : state)
        benchmark::DoNotOptimize(values.TryLookup<std::string>("languageOverride"));
}
BENCHMARK(BM_Read)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();

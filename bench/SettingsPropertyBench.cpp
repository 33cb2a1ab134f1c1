// Cost of a setting's write + read round trip through the typed property and through an
// application setting, beside the raw store's figures (settings_bench): what the property
// layer adds on top of the durable write. The settings database lives in the system's
// temporary folder.

#include "platform/Parlora/ParloraApplicationSettings.h"
#include "platform/WinUtils/Storage/IsolatedStorageProperty.h"
#include "platform/WinUtils/StorageManager.h"
#include "runtime/settings/SettingsStore.h"
#include "runtime/storage/StorageRoots.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using Veltrix::Parlora::ParloraApplicationSettings;
using Veltrix::WinUtils::Storage::IsolatedStorageProperty;

// Points the app's data folder at a fresh folder for one benchmark run, removed afterwards.
class ScratchAppData {
public:
    ScratchAppData() : m_folder(fs::temp_directory_path() / ("settings_property_bench." + std::to_string(getpid())))
    {
        fs::create_directories(m_folder);
        Point(m_folder);
    }
    ~ScratchAppData()
    {
        Point({});
        fs::remove_all(m_folder);
    }

private:
    static void Point(const fs::path& folder)
    {
        Runtime::StorageRoots::SetAppDataFolder(folder);
        Runtime::SettingsStore::SetCurrent(nullptr);
        Veltrix::WinUtils::StorageManager::SetCurrent(nullptr);
        ParloraApplicationSettings::ResetProperties();
    }

    fs::path m_folder;
};

void BM_PropertyWriteThenRead(benchmark::State& state)
{
    ScratchAppData scratch;
    IsolatedStorageProperty<int32_t> counter("FoodEatenCounter", 0);
    int32_t value = 0;
    for (auto _ : state) {
        counter.SetValue(++value);
        benchmark::DoNotOptimize(counter.Value());
    }
}
BENCHMARK(BM_PropertyWriteThenRead)->Unit(benchmark::kMicrosecond);

void BM_PropertyRead(benchmark::State& state)
{
    ScratchAppData scratch;
    IsolatedStorageProperty<std::string> language("languageOverride", "");
    language.SetValue("de-DE");
    for (auto _ : state)
        benchmark::DoNotOptimize(language.Value());
}
BENCHMARK(BM_PropertyRead)->Unit(benchmark::kMicrosecond);

// A reporting setter (read, durable write, analytics report, change event) and a read.
void BM_ApplicationSettingSetThenGet(benchmark::State& state)
{
    ScratchAppData scratch;
    bool value = false;
    for (auto _ : state) {
        value = !value;
        ParloraApplicationSettings::SetIsChildMode(value);
        benchmark::DoNotOptimize(ParloraApplicationSettings::IsChildMode());
    }
}
BENCHMARK(BM_ApplicationSettingSetThenGet)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();

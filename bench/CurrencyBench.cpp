// Cost of one balance change of a currency: the new account (and, with add-ons, the stock)
// stored durably in one write before the balance event. With a stock of 200 owned add-ons
// the JSON of the stock is written with every change, so the second figure shows what
// that adds. The settings database lives in the system's temporary folder.

#include "economy/Addons/AddOn.h"
#include "economy/VirtualCurrency/Database/VcaDatabase.h"
#include "economy/VirtualCurrency/VcaManager.h"
#include "platform/Core/AppConfiguration.h"
#include "platform/WinUtils/StorageManager.h"
#include "runtime/settings/SettingsStore.h"
#include "runtime/storage/StorageRoots.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using namespace Veltrix::Parlora::VirtualCurrency;

class BenchCurrency final : public VcaManager {
public:
    BenchCurrency() { Initialize(); }

private:
    VcaAccount CreateNewOfflineAccount() override { return VcaAccount(false, 1'000'000, 0, false, false, false, false, false); }
    VcaAccount CreateNewAccount(const nlohmann::json&) override { return CreateNewOfflineAccount(); }
};

// A fresh app data folder and currency store for one benchmark run, removed afterwards.
class ScratchCurrency {
public:
    explicit ScratchCurrency(bool hasAddons)
        : m_folder(fs::temp_directory_path() / ("currency_bench." + std::to_string(getpid())))
    {
        fs::create_directories(m_folder);
        Veltrix::Core::AppConfiguration::SetHasAddons(hasAddons);
        Point(m_folder);
    }
    ~ScratchCurrency()
    {
        Point({});
        Veltrix::Core::AppConfiguration::SetHasAddons(false);
        fs::remove_all(m_folder);
    }

private:
    static void Point(const fs::path& folder)
    {
        Database::VcaDatabase::SetInstance(nullptr);
        Runtime::StorageRoots::SetAppDataFolder(folder);
        Runtime::SettingsStore::SetCurrent(nullptr);
        Veltrix::WinUtils::StorageManager::SetCurrent(nullptr);
    }

    fs::path m_folder;
};

void BM_GotFreeCurrency(benchmark::State& state)
{
    ScratchCurrency scratch(false);
    BenchCurrency currency;
    for (auto _ : state)
        currency.GotFreeCurrency("gc", "daily", std::nullopt, 1);
}
BENCHMARK(BM_GotFreeCurrency)->Unit(benchmark::kMicrosecond);

void BM_BuyAddOnWith200Owned(benchmark::State& state)
{
    ScratchCurrency scratch(true);
    BenchCurrency currency;
    Veltrix::Parlora::Addons::AddOn addOn;
    addOn.SetPrice(1);
    for (int i = 0; i < 200; ++i) {
        addOn.SetId("owned-add-on-" + std::to_string(i));
        currency.BuyAddOnAtFullPrice(addOn);
    }
    int next = 0;
    for (auto _ : state) {
        addOn.SetId("bought-add-on-" + std::to_string(next++));
        currency.BuyAddOnAtFullPrice(addOn);
        currency.WithdrawAddOnAtFullPrice(addOn);
    }
    state.SetItemsProcessed(state.iterations() * 2);
}
BENCHMARK(BM_BuyAddOnWith200Owned)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();

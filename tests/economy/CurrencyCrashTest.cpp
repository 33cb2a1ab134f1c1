#include "CurrencyTestSupport.h"

#include "economy/Addons/AddOn.h"
#include "economy/VirtualCurrency/AddOnStock.h"
#include "economy/VirtualCurrency/Database/VcaDatabase.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <ostream>
#include <random>
#include <string>
#include <thread>
#include <vector>

using namespace Veltrix::Parlora::VirtualCurrency;
using Veltrix::Parlora::Addons::AddOn;

namespace EconomyTests {
namespace {

constexpr std::int32_t StartBalance = 1'000'000;
constexpr std::int32_t AddOnPrice = 4;
constexpr std::int32_t AddOnReturnPrice = 2; // 50 % of AddOnPrice

std::string AddOnId(int index) { return "addon-" + std::to_string(index); }

std::shared_ptr<AddOn> MakeAddOn(int index)
{
    auto addOn = std::make_shared<AddOn>();
    addOn->SetId(AddOnId(index));
    addOn->SetPrice(AddOnPrice);
    addOn->SetReturnDiscount(50);
    return addOn;
}

// What the currency holds after a number of operations.
struct State {
    std::int32_t Balance = StartBalance;
    bool PushRewarded = false;
    AddOnStock Stock;
    bool operator==(const State&) const = default;
    friend std::ostream& operator<<(std::ostream& out, const State& state)
    {
        out << "balance " << state.Balance << ", push " << state.PushRewarded << ", stock [";
        for (const std::string& id : state.Stock.AddOnIds())
            out << id << " ";
        return out << "]";
    }
};

// Operation i of the endless sequence, both as the manager performs it and as its effect:
// a gain, an add-on bought (account and stock change), a spend, an add-on sold back, and
// a reward whose flag is stored with its credit.
void Perform(TestCurrencyManager& manager, int i)
{
    switch (i % 5) {
    case 0: manager.GotFreeCurrency("gc", "daily", std::nullopt, i % 7 + 1); return;
    case 1: manager.BuyAddOnAtFullPrice(*MakeAddOn(i)); return;
    case 2:
        if (!manager.RequestConsumeCurrency("gc", 1, true))
            _exit(4);
        return;
    case 3: manager.SellAddOnAtDiscountPrice(*MakeAddOn(i - 2)); return;
    default:
        manager.GotFreeCurrency("gc", "push", std::nullopt, 3, [](VcaAccount& account) { account.SetPushRewarded(!account.PushRewarded()); });
        return;
    }
}

void Apply(State& state, int i)
{
    switch (i % 5) {
    case 0: state.Balance += i % 7 + 1; return;
    case 1:
        state.Balance -= AddOnPrice;
        state.Stock.Add(AddOnId(i));
        return;
    case 2: state.Balance -= 1; return;
    case 3:
        state.Balance += AddOnReturnPrice;
        state.Stock.Remove(AddOnId(i - 2));
        return;
    default:
        state.Balance += 3;
        state.PushRewarded = !state.PushRewarded;
        return;
    }
}

class CurrencyCrash : public CurrencyTest {
protected:
    // Drops every handle on the settings database, so that no connection crosses a fork.
    void CloseStore()
    {
        Database::VcaDatabase::SetInstance(nullptr);
        Runtime::SettingsStore::SetCurrent(nullptr);
        Veltrix::WinUtils::StorageManager::SetCurrent(nullptr);
    }

    // The child: opens the store as a new start of the app would, then performs operation
    // after operation from `first` on, reporting each index on the pipe once it returned.
    [[noreturn]] void RunCurrency(int first, int reportFd)
    {
        try {
            Restart();
            TestCurrencyManager manager;
            for (int i = first;; ++i) {
                Perform(manager, i);
                if (write(reportFd, &i, sizeof i) != sizeof i)
                    _exit(3);
            }
        } catch (...) {
            _exit(2);
        }
    }

    State Stored()
    {
        Restart();
        const auto& table = Database::VcaDatabase::Instance()->StateTable();
        State state;
        state.Balance = table.Account().value().Balance();
        state.PushRewarded = table.Account()->PushRewarded();
        state.Stock = table.Stock().value();
        CloseStore();
        return state;
    }
};

bool ReadIndex(int fd, int& index) { return read(fd, &index, sizeof index) == sizeof index; }

TEST_F(CurrencyCrash, KilledAtRandomPoints_StoredStateIsAlwaysWholeOperations)
{
    // Given a stored online account with a large balance and an empty stock
    Veltrix::Core::AppConfiguration::SetHasAddons(true);
    Database::VcaDatabase::Instance()->StateTable().SetAccountAndStock(
        VcaAccount(true, StartBalance, 0, false, false, false, false, false), AddOnStock());
    CloseStore();

    std::mt19937 random(std::random_device {}());
    std::vector<State> states {State {}}; // states[k]: after the first k operations
    const auto stateAfter = [&](size_t k) {
        while (states.size() <= k) {
            states.push_back(states.back());
            Apply(states.back(), static_cast<int>(states.size()) - 2);
        }
        return states[k];
    };
    int next = 0;

    for (int round = 0; round < 40; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        int pipeFds[2];
        ASSERT_EQ(pipe(pipeFds), 0);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(pipeFds[0]);
            RunCurrency(next, pipeFds[1]);
        }
        close(pipeFds[1]);

        // When: a random number of operations return, then the child is killed a random
        // moment later, anywhere inside the next operation.
        const int returnsBeforeKill = std::uniform_int_distribution<int>(0, 12)(random);
        int index = next - 1;
        for (int seen = 0; seen < returnsBeforeKill && ReadIndex(pipeFds[0], index); ++seen) {
        }
        std::this_thread::sleep_for(std::chrono::microseconds(std::uniform_int_distribution<int>(0, 4000)(random)));
        ASSERT_EQ(kill(child, SIGKILL), 0);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the child stopped by itself, status " << WEXITSTATUS(status);
        while (ReadIndex(pipeFds[0], index)) { // reported before it died
        }
        close(pipeFds[0]);

        // Then: the stored account and stock are those after every returned operation,
        // or after one more that was stored but not yet reported; never a mix.
        const size_t returned = static_cast<size_t>(index + 1);
        const State stored = Stored();
        if (stored == stateAfter(returned + 1)) {
            next = static_cast<int>(returned + 1);
        } else {
            ASSERT_EQ(stored, stateAfter(returned)) << "after " << returned << " returned operations";
            next = static_cast<int>(returned);
        }
    }
    EXPECT_GT(next, 40) << "too few operations ran for the kills to mean anything";
}

} // namespace
} // namespace EconomyTests

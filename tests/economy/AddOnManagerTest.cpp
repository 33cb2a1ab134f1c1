/*
 * Drives AddOnManager through first setup, wearing, buying, selling, installing, deleting,
 * catalogue merges and withdrawals, against a test currency store and fakes for its file and image
 * downloaders. Start builds each scenario: a fresh currency store with a balance of 1000 and the
 * owned ids, an info file for each installed add-on, an optional stored worn list, then
 * SetupAddOns on a grid from Catalogue. The manager owns the fakes, and the fixture keeps raw
 * pointers to them to read what was queued or asked for. A Recorder registered for ADDONS_CHANGED
 * and ADDONS_ADDED captures each change list and each new id, and Start clears it so a test sees
 * only the events its own actions raise.
 */
#include "economy/Addons/AddOnManager.h"
#include "economy/Addons/AddonInfoParser.h"
#include "economy/Addons/StoreInventory.h"
#include "platform/Core/AppConfiguration.h"
#include "platform/Parlora/Events/CommonEvents.h"
#include "platform/Parlora/Events/EventBus.h"
#include "platform/Parlora/Events/IEventListener.h"
#include "platform/WinUtils/Storage/IsolatedStorageProperty.h"
#include "runtime/clock/VirtualClock.h"
#include "runtime/threading/ThreadPool.h"
#include "runtime/threading/UiThread.h"
#include "tests/economy/CurrencyTestSupport.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <condition_variable>
#include <mutex>

using namespace Veltrix::Parlora::Addons;
using Veltrix::Parlora::Events::CommonEvents;
using Veltrix::Parlora::Events::EventBus;
using Veltrix::Parlora::Events::EventData;

namespace {

// Stands in for the file downloader: it records the URI of each queued item instead of fetching
// it, so Buying can check what InstallAddOn asked for.
class FakeDownloader : public IAddOnDownloader {
public:
    // Always accepts, so every item the manager hands over counts as queued.
    bool Enqueue(std::shared_ptr<AddOnDownloaderQueueItem> item) override
    {
        Queued.push_back(item->AddOnUri);
        return true;
    }
    // Calls Initialized() at once, with no download service behind it.
    void InitDownloaderServiceWithNewAddOnDataReceived() override { Initialized(); }
    std::vector<std::string> Queued;
};

// Stands in for the image downloader: it records which add-on ids and category ids the manager
// asked images for, and fetches nothing.
class FakeImages : public IAddOnImageDownloader {
public:
    void CheckAndDownload(const std::vector<std::shared_ptr<AddOn>>& addOns) override
    {
        for (const auto& addOn : addOns)
            AddOns.push_back(addOn->Id());
    }
    void CheckAndDownload(const AddOnCategory& category) override { Categories.push_back(category.Id); }
    std::vector<std::string> AddOns;
    std::vector<std::string> Categories;
};

// Every ADDONS_CHANGED list as (id, state now, previous state) and every ADDONS_ADDED id.
class Recorder : public Veltrix::Parlora::Events::IEventListener {
public:
    // One entry of a change list; defaulted equality lets a whole list be compared with an
    // expected one.
    struct Change {
        std::string Id;
        AddOnState Now;
        AddOnState Previous;
        bool operator==(const Change&) const = default;
    };
    // Each ADDONS_CHANGED payload opens a new inner list, so Lists.back() is the most recent
    // event. Now is read from the add-on when the event arrives, not kept from the moment of the
    // change.
    void OnEvent(std::int32_t id, const EventData& data) override
    {
        if (const auto* changes = data.As<std::vector<AddOnChangeEvent>>()) {
            Lists.emplace_back();
            for (const auto& c : *changes)
                Lists.back().push_back({c.AddOn->Id(), c.AddOn->State(), c.PreviousState});
        } else if (const auto* added = data.As<std::shared_ptr<AddOn>>(); added && id == CommonEvents::ADDONS_ADDED) {
            Added.push_back((*added)->Id());
        }
    }
    std::vector<std::vector<Change>> Lists;
    std::vector<std::string> Added;
};

using S = AddOnState;

// Builds a store grid with five add-ons: a and b share the conflict class head, c has neck, d's
// animation file 2.zip makes its version 2, and tea sits in drinks. Only a has a return discount,
// 50 %, so selling it at 100 gives back 50.
nlohmann::json Catalogue(nlohmann::json extraAddOns = nlohmann::json::array(), nlohmann::json withdrawn = nullptr)
{
    nlohmann::json addOns = {
        {{"addOnId", "a"}, {"categories", {"hats"}}, {"conflictClasses", {"head"}}, {"price", 100}, {"returnDiscount", 50}},
        {{"addOnId", "b"}, {"categories", {"hats"}}, {"conflictClasses", {"head"}}, {"price", 100}},
        {{"addOnId", "c"}, {"categories", {"hats"}}, {"conflictClasses", {"neck"}}, {"price", 10}},
        {{"addOnId", "d"}, {"categories", {"hats"}}, {"animationUrls", "2.zip"}, {"price", 10}},
        {{"addOnId", "tea"}, {"categories", {"drinks"}}, {"price", 5}},
    };
    // Extra entries go after the five, as with Wearing's tea2 and Merge's e.
    for (const auto& extra : extraAddOns)
        addOns.push_back(extra);
    // The category list starts with myitems; CatalogueWithoutMyItems removes exactly that first
    // entry.
    nlohmann::json grid = {{"storeInventory",
                            {{"dlBaseUrl", "http://127.0.0.1:9/"},
                             {"categories",
                              {{{"categoryId", "myitems"}}, {{"categoryId", "hats"}}, {{"categoryId", "drinks"}}}},
                             {"addOns", addOns}}}};
    // The withdrawn key is written only when a list is given, so the default grid has none.
    if (!withdrawn.is_null())
        grid["storeInventory"]["withdrawnAddOnIds"] = withdrawn;
    return grid;
}

// Each test runs with add-ons switched on, a store height of 960 that goes into queued URLs, a
// fixed download base, and the recorder listening to both add-on events.
class AddOnManagerTest : public EconomyTests::CurrencyTest {
protected:
    void SetUp() override
    {
        CurrencyTest::SetUp();
        Veltrix::Core::AppConfiguration::SetHasAddons(true);
        StoreInventory::Instance().SetHeight(960);
        StoreInventory::Instance().SetDlBaseUrl("http://127.0.0.1:9/");
        // Two worn add-ons at most unless a test sets another limit; Wearing changes it per case,
        // and TearDown puts back the default.
        StoreInventory::Instance().SetAddOnNumberLimit(2);
        EventBus::Instance().AddListener(CommonEvents::ADDONS_CHANGED, m_events);
        EventBus::Instance().AddListener(CommonEvents::ADDONS_ADDED, m_events);
    }
    void TearDown() override
    {
        // The manager goes first, so it no longer exists when the listeners, the inventory
        // settings and the currency state it used are cleared.
        m_manager.reset();
        EventBus::Instance().RemoveAllListeners();
        StoreInventory::Instance().SetHeight(0);
        StoreInventory::Instance().SetDlBaseUrl(std::nullopt);
        StoreInventory::Instance().SetAddOnNumberLimit(StoreInventory::DefaultAddOnNumberLimit);
        CurrencyTest::TearDown();
    }

    // Owns the ids, has each installed in the given version, wears the stored list.
    void Start(std::vector<std::string> owned, std::map<std::string, int> installed,
               std::optional<std::vector<std::string>> worn = std::nullopt, nlohmann::json grid = Catalogue())
    {
        // The previous manager is dropped before its currency store is replaced, since the manager
        // is built with a raw pointer to that store.
        m_manager.reset();
        m_currency = std::make_unique<EconomyTests::TestCurrencyManager>();
        m_currency->Setup(EconomyTests::GridWithBalance(1000, owned));
        // One info file per (id, version) makes the add-on count as installed in that version; d
        // at 1 against a catalogue version of 2 reads as outdated.
        for (const auto& [id, version] : installed) {
            AddonInfo info;
            info.AddonId = id;
            // ASSERT in a void helper only returns from Start, so a failed save stops the setup
            // but not the calling test.
            ASSERT_TRUE(AddonInfoParser::SaveToFile(info, AddonInfoParser::CreateJsonFilename(id, version)));
        }
        // Without a list nothing is written, and the manager reads whatever is already stored
        // under enabledAddons.
        if (worn)
            Veltrix::WinUtils::Storage::IsolatedStorageProperty<std::optional<std::vector<std::string>>>("enabledAddons", std::nullopt)
                .SetValue(*worn);
        auto downloader = std::make_unique<FakeDownloader>();
        auto images = std::make_unique<FakeImages>();
        // Raw pointers to the fakes, which the manager owns from here on; they are valid only
        // while m_manager lives.
        m_downloader = downloader.get();
        m_images = images.get();
        m_manager = std::make_unique<AddOnManager>(m_currency.get(), &StoreInventory::Instance(), std::move(downloader),
                                                   std::move(images));
        m_manager->SetupAddOns(grid);
        // The setup's own change events are dropped so each test sees only those its actions
        // raise.
        m_events->Lists.clear();
    }

    std::shared_ptr<AddOn> Get(const std::string& id) { return m_manager->GetAddOn(id); }
    std::vector<std::string> Worn() const
    {
        std::vector<std::string> ids;
        for (const auto& addOn : m_manager->GetEnabledAddons(false))
            ids.push_back(addOn->Id());
        return ids;
    }
    // Reads the worn list as stored, to check that the manager writes back what it wears.
    static std::optional<std::vector<std::string>> StoredWorn()
    {
        return Veltrix::WinUtils::Storage::IsolatedStorageProperty<std::optional<std::vector<std::string>>>("enabledAddons",
                                                                                                          std::nullopt)
            .Value();
    }

    std::unique_ptr<EconomyTests::TestCurrencyManager> m_currency;
    std::unique_ptr<AddOnManager> m_manager;
    FakeDownloader* m_downloader = nullptr;
    FakeImages* m_images = nullptr;
    std::shared_ptr<Recorder> m_events = std::make_shared<Recorder>();
};

TEST_F(AddOnManagerTest, FirstSetup_StatesFromOwnershipInstallAndTheStoredWornList)
{
    // Given a stored worn list naming a twice, an add-on not owned, and one outdated
    Start({"a", "c", "d"}, {{"a", 1}, {"d", 1}}, std::vector<std::string>{"a", "a", "b", "d"});

    EXPECT_TRUE(m_manager->IsReady());
    // a is owned, installed at the catalogue version and first in the worn list, so it is worn and
    // its frames are loaded.
    EXPECT_EQ(Get("a")->State(), S::ENABLED);
    EXPECT_NE(Get("a")->AnimationFrames(), nullptr);
    // b is in the worn list but not owned, so it is neither worn nor bought.
    EXPECT_EQ(Get("b")->State(), S::NOT_BOUGHT);
    EXPECT_EQ(Get("c")->State(), S::BOUGHT_NOT_INSTALLED);
    // d is installed at 1 while the catalogue says 2, so it must update and is not worn.
    EXPECT_EQ(Get("d")->State(), S::TO_UPDATE);
    EXPECT_EQ(Worn(), (std::vector<std::string>{"a"}));
    // The duplicate a and the dropped b and d are removed from the stored list too.
    EXPECT_EQ(StoredWorn(), (std::vector<std::string>{"a"}));
    EXPECT_TRUE(Get("a")->CategoryMap()->contains("myitems"));
    EXPECT_FALSE(Get("b")->CategoryMap()->contains("myitems"));
    // Images are asked for all three categories and all five add-ons.
    EXPECT_EQ(m_images->Categories.size(), 3u);
    EXPECT_EQ(m_images->AddOns.size(), 5u);
}

TEST_F(AddOnManagerTest, Wearing)
{
    // Each case starts with nothing worn, wears the listed ids in order and checks the worn list,
    // the stored list and the last change list.
    const struct {
        const char* what;
        int limit;
        std::vector<std::string> wear;
        std::vector<std::string> worn;
        std::vector<Recorder::Change> lastEvent;
    } cases[] = {
        {"limit 2, a third takes the oldest off", 2, {"a", "c", "tea2"}, {"c", "tea2"},
         {{"tea2", S::ENABLED, S::READY}, {"a", S::READY, S::ENABLED}}},
        {"limit 0 takes every one off, the new one too", 0, {"c"}, {}, {{"c", S::READY, S::READY}, {"c", S::READY, S::ENABLED}}},
        {"a conflict class takes the other off within the limit", 9, {"a", "c", "b"}, {"c", "b"},
         {{"b", S::ENABLED, S::READY}, {"a", S::READY, S::ENABLED}}},
    };
    // With limit 0 the last list shows c twice, both READY: Now is read at dispatch, after c was
    // put on (previous READY) and taken straight off again (previous ENABLED).
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        StoreInventory::Instance().SetAddOnNumberLimit(c.limit);
        // tea2 is an extra hat, so unlike tea it is not a drink and can be worn; every add-on here
        // is owned and installed.
        Start({"a", "b", "c", "tea2"}, {{"a", 1}, {"b", 1}, {"c", 1}, {"tea2", 1}}, std::vector<std::string>{},
              Catalogue({{{"addOnId", "tea2"}, {"categories", {"hats"}}}}));
        for (const auto& id : c.wear)
            m_manager->EnableAddOn(Get(id));
        EXPECT_EQ(Worn(), c.worn);
        EXPECT_EQ(StoredWorn(), c.worn);
        ASSERT_FALSE(m_events->Lists.empty());
        EXPECT_EQ(m_events->Lists.back(), c.lastEvent);
        m_manager.reset();
        Restart();
    }
}

TEST_F(AddOnManagerTest, RecyclingAWornAddOn_TakesItOffThenSellsIt)
{
    Start({"a"}, {{"a", 1}}, std::vector<std::string>{"a"});
    const auto balance = m_currency->Balance();
    m_manager->SellAddOn(Get("a"));
    EXPECT_EQ(Get("a")->State(), S::NOT_BOUGHT);
    EXPECT_TRUE(Worn().empty());
    EXPECT_EQ(StoredWorn(), std::vector<std::string>{});
    EXPECT_FALSE(Get("a")->CategoryMap()->contains("myitems"));
    // a costs 100 with a 50 % return discount, so the sale pays back 50.
    EXPECT_EQ(m_currency->Balance(), balance + 50);
    // One change list: a went from ENABLED straight to NOT_BOUGHT, with no separate event for
    // taking it off.
    EXPECT_EQ(m_events->Lists, (std::vector<std::vector<Recorder::Change>>{{{"a", S::NOT_BOUGHT, S::ENABLED}}}));
    // Recycling does nothing while not bought or installing
    m_manager->SellAddOn(Get("a"));
    // The second sale of a NOT_BOUGHT add-on pays nothing more.
    EXPECT_EQ(m_currency->Balance(), balance + 50);
}

TEST_F(AddOnManagerTest, Buying)
{
    // b is installed in version 1 but not owned, so buying it makes it READY at once.
    Start({}, {{"b", 1}});
    const auto balance = m_currency->Balance();
    m_manager->BuyAddOn(Get("b"));
    EXPECT_EQ(Get("b")->State(), S::READY);
    EXPECT_TRUE(Get("b")->CategoryMap()->contains("myitems"));
    // A second purchase of an owned add-on throws instead of charging again.
    EXPECT_THROW(m_manager->BuyAddOn(Get("b")), std::logic_error);
    // A consumable is charged and never owned
    m_manager->BuyAddOn(Get("tea"));
    // 105 is b's price of 100 plus tea's 5.
    EXPECT_EQ(m_currency->Balance(), balance - 105);
    EXPECT_FALSE(Get("tea")->CategoryMap()->contains("myitems"));
    EXPECT_FALSE(m_currency->AddOnStock()->Contains("tea"));
    EXPECT_TRUE(m_currency->AddOnStock()->Contains("b"));
    // Installing: only from the owned, uninstalled states
    m_manager->InstallAddOn(Get("b"));
    // b is already READY, so nothing is queued.
    EXPECT_TRUE(m_downloader->Queued.empty());
    m_manager->BuyAddOn(Get("c"));
    EXPECT_EQ(Get("c")->State(), S::BOUGHT_NOT_INSTALLED);
    m_manager->InstallAddOn(Get("c"));
    EXPECT_EQ(Get("c")->State(), S::PENDING_INSTALL);
    // The URL is the download base, c's empty animation folder, a slash, then id.height.a. with
    // c's empty animation file name, hence the double slash and the trailing point.
    EXPECT_EQ(m_downloader->Queued, std::vector<std::string>{"http://127.0.0.1:9//c.960.a."});
}

// Bookings the store refuses (a full disk): a purchase leaves the add-on unbought and a
// sale leaves it owned and worn, the balance as stored; nothing throws, and once the disk
// takes writes again the purchase goes through.
TEST_F(AddOnManagerTest, BookingsTheStoreRefuses_ChangeNothing)
{
    Start({"a"}, {{"a", 1}, {"b", 1}}, std::vector<std::string>{"a"});
    const auto balance = m_currency->Balance();

    RefuseWrites(true);
    // The refused purchase neither throws nor changes b's state or categories.
    EXPECT_NO_THROW(m_manager->BuyAddOn(Get("b")));
    EXPECT_EQ(Get("b")->State(), S::NOT_BOUGHT);
    EXPECT_FALSE(Get("b")->CategoryMap()->contains("myitems"));
    EXPECT_NO_THROW(m_manager->SellAddOn(Get("a")));
    EXPECT_EQ(Get("a")->State(), S::ENABLED);
    EXPECT_EQ(Worn(), std::vector<std::string>{"a"});
    EXPECT_EQ(m_currency->Balance(), balance);
    // Neither refused booking raises a change list.
    EXPECT_TRUE(m_events->Lists.empty());

    RefuseWrites(false);
    m_manager->BuyAddOn(Get("b"));
    EXPECT_EQ(Get("b")->State(), S::READY);
    EXPECT_TRUE(m_currency->AddOnStock()->Contains("b"));
}

TEST_F(AddOnManagerTest, BuyingWhileItsFilesAreDeleted_IsRefused)
{
    Start({"a"}, {{"a", 1}});
    // The sale leaves a NOT_BOUGHT with its files still installed, so DeleteAddOn has something to
    // remove.
    m_manager->SellAddOn(Get("a"));
    // Given the deletion queued behind busy pool threads
    std::mutex mutex;
    std::condition_variable release;
    bool released = false;
    // Sixty-four tasks that wait for released occupy the pool, so the deletion DeleteAddOn posts
    // stays queued until they are let go.
    for (int i = 0; i < 64; ++i)
        Runtime::ThreadPool::Post([&] {
            std::unique_lock lock(mutex);
            release.wait(lock, [&] { return released; });
        });
    m_manager->DeleteAddOn(Get("a"));
    const auto balance = m_currency->Balance();
    // The refusal's notice, with no page to show it on, closes at once; its fade runs on
    // this clock, to its end before the test's.
    const auto clock = std::make_shared<Runtime::VirtualClock>();
    // SetCurrent returns the previous clock, which is put back before the checks so later tests
    // keep it.
    const auto previousClock = Runtime::Clock::SetCurrent(clock);

    m_manager->BuyAddOn(Get("a"));
    // One second on the virtual clock plus a run of the pending UI actions lets the notice's fade
    // finish without real waiting.
    clock->Advance(std::chrono::seconds(1));
    Runtime::RunPendingUiActions();
    Runtime::Clock::SetCurrent(previousClock);

    // While the deletion is pending the purchase is refused and nothing is charged.
    EXPECT_EQ(Get("a")->State(), S::NOT_BOUGHT);
    EXPECT_EQ(m_currency->Balance(), balance);
    {
        std::lock_guard lock(mutex);
        // released is set under the mutex so no waiter can miss it between its check and its wait;
        // notify_all then wakes all 64.
        released = true;
    }
    release.notify_all();
    // Ten seconds for the released tasks and the deletion queued behind them to finish.
    ASSERT_TRUE(Runtime::ThreadPool::WaitForIdle(std::chrono::seconds(10)));
    EXPECT_FALSE(m_manager->IsDeleteInProgress("a"));
    EXPECT_EQ(Get("a")->AddonInfoState(), AddonInfoState::NotInstalled);
    // With the files gone the same purchase succeeds, and a is bought but no longer installed.
    m_manager->BuyAddOn(Get("a"));
    EXPECT_EQ(Get("a")->State(), S::BOUGHT_NOT_INSTALLED);
}

TEST_F(AddOnManagerTest, MissingFrameRecord_EndsInInstallErrorInsteadOfThrowing)
{
    Start({"a", "b"}, {{"a", 1}, {"b", 1}}, std::vector<std::string>{"a"});
    // b stays installed as far as the manager knows, but its info file, the frame record
    // EnableAddOn loads, is gone.
    std::filesystem::remove(Runtime::StorageRoots::LocalFolder() / AddonInfoParser::CreateJsonFilename("b", 1));
    EXPECT_NO_THROW(m_manager->EnableAddOn(Get("b")));
    EXPECT_EQ(Get("b")->State(), S::INSTALL_ERROR);
    EXPECT_TRUE(Get("b")->InstallError());
    // The failed enable leaves the worn list as it was.
    EXPECT_EQ(Worn(), std::vector<std::string>{"a"});
    // And at the next start a worn add-on whose record is gone is taken off
    std::filesystem::remove(Runtime::StorageRoots::LocalFolder() / AddonInfoParser::CreateJsonFilename("a", 1));
    m_manager.reset();
    Restart();
    // No installed ids are given, so a's info file stays missing at this start.
    Start({"a"}, {}, std::vector<std::string>{"a"});
    EXPECT_EQ(Get("a")->State(), S::INSTALL_ERROR);
    EXPECT_TRUE(Worn().empty());
    EXPECT_EQ(StoredWorn(), std::vector<std::string>{});
}

TEST_F(AddOnManagerTest, Merge_AddsNewAddOnsUpdatesPricesAndRemovesNothing)
{
    Start({"a"}, {{"a", 1}}, std::vector<std::string>{"a"});
    auto grid = Catalogue({{{"addOnId", "e"}, {"categories", {"hats"}}}});
    grid["storeInventory"]["addOns"][0]["price"] = 300;
    // Erasing index 1 drops b, the second add-on, from the new grid.
    grid["storeInventory"]["addOns"].erase(1); // b is missing now
    m_manager->SetupAddOns(grid);
    // Only e, new in this grid, is announced as added; the add-ons already known are not.
    EXPECT_EQ(m_events->Added, std::vector<std::string>{"e"});
    EXPECT_EQ(Get("a")->Price(), 300);
    EXPECT_EQ(Get("a")->State(), S::ENABLED);
    // b, absent from the new grid, is still known to the manager.
    ASSERT_NE(Get("b"), nullptr);
    EXPECT_EQ(Get("e")->State(), S::NOT_BOUGHT);
    EXPECT_TRUE(m_manager->IsReady());
}

TEST_F(AddOnManagerTest, WithdrawnOwnedAddOn_IsTakenBackWithAFullRefund)
{
    // a and b are withdrawn; a is owned and worn, b is not owned, and c is owned but not
    // withdrawn.
    Start({"a", "c"}, {{"a", 1}}, std::vector<std::string>{"a"}, Catalogue(nlohmann::json::array(), {"a", "b"}));
    EXPECT_EQ(Get("a")->State(), S::NOT_BOUGHT);
    EXPECT_TRUE(Worn().empty());
    EXPECT_FALSE(m_currency->AddOnStock()->Contains("a"));
    // 1100 is the starting 1000 plus a's full price of 100, not its return price of 50; b, never
    // owned, brings nothing.
    EXPECT_EQ(m_currency->Balance(), 1100);
}

TEST_F(AddOnManagerTest, CatalogueWithoutMyItems_LeavesTheManagerNotReady)
{
    auto grid = Catalogue();
    // Index 0 is myitems, the first category Catalogue lists.
    grid["storeInventory"]["categories"].erase(0);
    Start({}, {}, std::nullopt, grid);
    EXPECT_FALSE(m_manager->IsReady());
    EXPECT_TRUE(m_manager->GetAllAddOns().empty());
}

} // namespace

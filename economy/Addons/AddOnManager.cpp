/*
 * Owns the add-on catalogue built from the grid, along with the owned list (`boughtAddOns`) and
 * the worn list (`enabledAddOns`, guarded by `enabledMutex`). The worn list is persisted as ids.
 * The first usable grid goes through `Initialize`, which derives each add-on's state from the
 * gold-coin stock, the withdrawn ids, the stored worn list and the install info. Later grids go
 * through `Merge`. Buying, selling, installing, enabling and disabling change an add-on's state
 * and fire ADDONS_CHANGED with the state it had before. File deletions run on pool threads and are
 * tracked in `deleteInProgress`, which both `CanInstall` and the destructor consult.
 */
#include "economy/Addons/AddOnManager.h"

#include "Parlora/Veltrix/XAML/SystemDialog.h"
#include "economy/Addons/AddOnDownloader.h"
#include "economy/Addons/AddOnImageDownloader.h"
#include "economy/Addons/AddOnUnmarshaller.h"
#include "economy/Addons/AddonInfoParser.h"
#include "economy/Addons/StoreInventory.h"
#include "economy/VirtualCurrency/GoldCoins/GoldCoinsPurchaseHelper.h"
#include "economy/VirtualCurrency/VcaManager.h"
#include "platform/Core/AppConfiguration.h"
#include "platform/Parlora/Events/CommonEvents.h"
#include "platform/Parlora/Events/EventBus.h"
#include "platform/Parlora/Localization/LocalizationManager.h"
#include "platform/WinUtils/Log/Logger.h"
#include "platform/WinUtils/Storage/IsolatedStorageProperty.h"
#include "platform/WinUtils/Utils/Assert.h"
#include "runtime/Exceptions.h"
#include "runtime/tasks/TaskPolicies.h"
#include "runtime/threading/ThreadPool.h"

#include <nlohmann/json.hpp>

#include <algorithm>

namespace Veltrix::Parlora::Addons {

namespace {

using Events::CommonEvents;
using Events::EventBus;
using WinUtils::Log::Logger;
using WinUtils::Utils::Assert;
using EnabledAddonsStorage = WinUtils::Storage::IsolatedStorageProperty<std::optional<std::vector<std::string>>>;

// These three states count as unbought. `BuyAddOn` accepts only these states, and `SellAddOn`
// ignores them.
bool IsNotBought(AddOnState state)
{
    return state == AddOnState::NOT_BOUGHT || state == AddOnState::PENDING_PURCHASE || state == AddOnState::PURCHASE_ERROR;
}

// While an add-on is in one of these states, `SellAddOn` does nothing.
bool IsInstalling(AddOnState state)
{
    return state == AddOnState::PENDING_INSTALL || state == AddOnState::DOWNLOADING || state == AddOnState::EXTRACTING;
}

} // namespace

// This returns null on every call while the configuration has no add-ons. The static manager is
// built only on the first call made while add-ons are enabled.
AddOnManager* AddOnManager::Instance()
{
    if (!Veltrix::Core::AppConfiguration::HasAddons())
        return nullptr;
    // Created on first use; C++ makes the creation thread-safe.
    static const auto manager = std::make_unique<AddOnManager>(
        &VirtualCurrency::GoldCoinsPurchaseHelper::Instance().VcaManager(), &StoreInventory::Instance(),
        std::make_unique<Addons::AddOnDownloader>([] {
            // The downloader's callback looks up the manager each time it is called, not when it
            // is built. It gets an empty map while there is no manager.
            auto* self = Instance();
            return self ? self->GetAllAddOns() : std::map<std::string, std::shared_ptr<AddOn>>{};
        }),
        std::make_unique<Addons::AddOnImageDownloader>(StoreInventory::Instance()));
    return manager.get();
}

AddOnManager::AddOnManager(VirtualCurrency::VcaManager* vcaManager, Addons::StoreInventory* storeInventory,
                           std::unique_ptr<IAddOnDownloader> addOnDownloader,
                           std::unique_ptr<IAddOnImageDownloader> addOnImageDownloader)
    : vcaManager(vcaManager), storeInventory(storeInventory), addOnDownloader(std::move(addOnDownloader)),
      addOnImageDownloader(std::move(addOnImageDownloader))
{
    // All four collaborators are dereferenced later without checks, so they are checked once here.
    Assert::NotNull(this->vcaManager, "vcaManager must not be null");
    Assert::NotNull(this->addOnDownloader, "addOnDownloader must not be null");
    Assert::NotNull(this->storeInventory, "storeInventory must not be null");
    Assert::NotNull(this->addOnImageDownloader, "addOnImageDownloader must not be null");
}

AddOnManager::~AddOnManager()
{
    // A deletion still running on the pool uses the manager's lock: wait for it.
    while (true) {
        {
            // A pending deletion task captures `this` and locks `deleteMutex` when it finishes.
            // The loop therefore waits for the pool to go idle, 100 ms at a time, until the set is
            // empty.
            std::lock_guard lock(deleteMutex);
            if (deleteInProgress.empty())
                break;
        }
        Runtime::ThreadPool::WaitForIdle(std::chrono::milliseconds(100));
    }
}

bool AddOnManager::IsReady() const
{
    // Both flags are needed: `hasCatalogue` is set once by a successful `Initialize`, while
    // `initialized` drops back to false at each set-up until the downloader reports in again.
    return initialized && hasCatalogue;
}

std::shared_ptr<AddOn> AddOnManager::GetAddOn(const std::string& id) const
{
    const auto found = addOns.find(id);
    // Returns null for an unknown id.
    return found == addOns.end() ? nullptr : found->second;
}

std::map<std::string, std::shared_ptr<AddOn>> AddOnManager::GetAllAddOns() const
{
    return addOns;
}

std::map<std::string, std::shared_ptr<AddOnCategory>> AddOnManager::GetAddOnCategories() const
{
    return addOnCategories;
}

std::vector<std::shared_ptr<AddOn>> AddOnManager::GetEnabledAddons(bool includeTemporary) const
{
    std::lock_guard lock(enabledMutex);
    // The worn list is copied under the lock. Its order is the order of wearing, because
    // `EnableAddOn` appends at the back.
    auto worn = enabledAddOns;
    if (includeTemporary)
        worn.insert(worn.end(), temporaryEnabledAddOns.begin(), temporaryEnabledAddOns.end());
    return worn;
}

void AddOnManager::Fire(std::vector<AddOnChangeEvent> changes)
{
    EventBus::Instance().FireEvent(CommonEvents::ADDONS_CHANGED, std::move(changes));
}

void AddOnManager::SetupAddOns(const nlohmann::json& grid)
{
    // Returns with nothing changed while the store inventory is not ready, so the grid is simply
    // ignored.
    if (!storeInventory->IsReady())
        return;
    // `IsReady` stays false from here until the downloader raises `Initialized` for this set-up.
    initialized = false;
    auto categories = AddOnUnmarshaller::UnmarshallCategories(grid);
    auto catalogue = AddOnUnmarshaller::UnmarshallAddOns(grid, categories);
    // `Initialize` sets `hasCatalogue` only when it accepts the grid. After a refused grid, the
    // next one goes through `Initialize` again instead of `Merge`.
    if (hasCatalogue)
        Merge(categories, catalogue);
    else
        Initialize(grid, std::move(categories), std::move(catalogue));
    // The handler disconnects itself, so it flips `initialized` once. It is connected before the
    // call below, so an `Initialized` raised during that call is still caught.
    initializedConnection = addOnDownloader->Initialized.connect([this] {
        initializedConnection.disconnect();
        initialized = true;
    });
    addOnDownloader->InitDownloaderServiceWithNewAddOnDataReceived();
}

void AddOnManager::Initialize(const nlohmann::json& grid, std::map<std::string, std::shared_ptr<AddOnCategory>> categories,
                              std::map<std::string, std::shared_ptr<AddOn>> catalogue)
{
    // The grid is refused if it has no categories, no add-ons or no "my items" category, and
    // `hasCatalogue` then stays false. Because of this check, the `at` call below cannot throw.
    if (categories.empty() || catalogue.empty() || !categories.contains(AddOnCategory::MY_ITEMS_CATEGORY_ID))
        return;
    Logger::DebugT(TAG, "Initializing add-ons...");
    const auto withdrawn = AddOnUnmarshaller::UnmarshallWithdrawns(grid);
    addOnCategories = std::move(categories);
    addOns = std::move(catalogue);
    hasCatalogue = true;
    myItemsCategory = addOnCategories.at(AddOnCategory::MY_ITEMS_CATEGORY_ID);
    for (const auto& [id, category] : addOnCategories)
        addOnImageDownloader->CheckAndDownload(*category);

    // The owned list is built from the stock before any state is set, because `InitializeState`
    // reads `boughtAddOns`. Stock ids that are missing from the catalogue are ignored.
    const auto& stock = vcaManager->AddOnStock();
    Assert::NotNull(stock, "stock", "stock must not be null. VcaManager must be initialized by calling Setup before this");
    for (const std::string& id : stock->AddOnIds()) {
        if (const auto addOn = GetAddOn(id))
            AddOwned(addOn);
    }
    // A setting that was never saved reads as nullopt, and then nothing is worn. Ids no longer in
    // the catalogue are dropped.
    const EnabledAddonsStorage stored(EnabledAddonsKey, std::nullopt);
    if (const auto ids = stored.Value()) {
        std::lock_guard lock(enabledMutex);
        for (const std::string& id : *ids) {
            const auto addOn = GetAddOn(id);
            // A stored list may name an add-on twice; it is worn once.
            if (addOn && std::ranges::find(enabledAddOns, addOn) == enabledAddOns.end())
                enabledAddOns.push_back(addOn);
        }
    }
    std::vector<std::shared_ptr<AddOn>> images;
    for (const auto& [id, addOn] : addOns) {
        // `InitializeState` returns false for withdrawn add-ons, so their images are not fetched.
        if (InitializeState(addOn, withdrawn))
            images.push_back(addOn);
    }
    if (!images.empty())
        addOnImageDownloader->CheckAndDownload(images);
    Logger::DebugT(TAG, "Got {0} bought add-ons", boughtAddOns.size());
    Logger::DebugT(TAG, "Got {0} enabled add-ons", GetEnabledAddons(false).size());
    // The changes returned by `DisableTooManyAddOns` are not fired during initialisation. The save
    // below persists the worn list after the removals made by `InitializeState` and by the limit.
    DisableTooManyAddOns();
    SaveEnabledAddOns();
    Logger::DebugT(TAG, "Add-ons initialized");
}

bool AddOnManager::InitializeState(const std::shared_ptr<AddOn>& addOn, const std::set<std::string>& withdrawn)
{
    const bool owned = std::ranges::find(boughtAddOns, addOn) != boughtAddOns.end();
    const bool worn = IsEnabled(addOn);
    // A withdrawn add-on is refunded and stripped only if it is owned. A withdrawn add-on that is
    // not owned keeps its state and is only left out of the image list.
    if (withdrawn.contains(addOn->Id())) {
        if (owned) {
            // Refunded first: a refund the store refuses (a full disk) is tried again at
            // the next start, the add-on unusable meanwhile.
            if (vcaManager->WithdrawAddOnAtFullPrice(*addOn))
                Logger::InfoT(TAG, "Add-on {0} withdrawn", addOn->Id());
            addOn->SetState(AddOnState::NOT_BOUGHT);
            RemoveOwned(addOn);
            RemoveEnabled(addOn);
        }
        return false;
    }
    // An add-on that is worn but not owned, for example one named in a stale stored list, is taken
    // off.
    if (!owned) {
        addOn->SetState(AddOnState::NOT_BOUGHT);
        if (worn) {
            RemoveEnabled(addOn);
            Logger::DebugT(TAG, "Add-on {0} not bought anymore; disabled", addOn->Id());
        }
        return true;
    }
    // An owned add-on's state follows its install info. For example, a worn add-on whose info is
    // `Installed` becomes ENABLED and its frames are loaded; if loading fails, `LoadFrames` moves
    // it to INSTALL_ERROR and off the worn list. A worn add-on in any other install state is taken
    // off.
    switch (addOn->AddonInfoState()) {
    case AddonInfoState::NotInstalled:
        addOn->SetState(AddOnState::BOUGHT_NOT_INSTALLED);
        if (worn) {
            RemoveEnabled(addOn);
            Logger::DebugT(TAG, "Add-on {0} not installed anymore; disabled", addOn->Id());
        }
        break;
    case AddonInfoState::Installed:
        addOn->SetState(worn ? AddOnState::ENABLED : AddOnState::READY);
        if (worn)
            LoadFrames(addOn);
        break;
    case AddonInfoState::InstalledButUpdatable:
        addOn->SetState(AddOnState::TO_UPDATE);
        if (worn) {
            RemoveEnabled(addOn);
            Logger::DebugT(TAG, "Add-on {0} must be updated; disabled", addOn->Id());
        }
        break;
    }
    return true;
}

void AddOnManager::Merge(const std::map<std::string, std::shared_ptr<AddOnCategory>>& categories,
                         const std::map<std::string, std::shared_ptr<AddOn>>& catalogue)
{
    // Only the emptiness of `categories` is used: existing categories are neither replaced nor
    // extended, and add-ons missing from the new grid stay in the catalogue.
    if (categories.empty() || catalogue.empty())
        return;
    Logger::DebugT(TAG, "Merging add-ons");
    std::vector<std::shared_ptr<AddOn>> added;
    for (const auto& [id, fresh] : catalogue) {
        if (const auto existing = GetAddOn(id)) {
            // Consumables are left as they are. Other existing add-ons get their text, price and
            // discounts refreshed but keep their state.
            if (existing->IsConsumable())
                continue;
            existing->SetDescription(fresh->Description());
            existing->SetPrice(fresh->Price());
            existing->SetReturnDiscount(fresh->ReturnDiscount());
            existing->SetBuyAgainDiscount(fresh->BuyAgainDiscount());
            continue;
        }
        // A new id enters as NOT_BOUGHT, and each new add-on gets its own ADDONS_ADDED event.
        fresh->SetState(AddOnState::NOT_BOUGHT);
        addOns[id] = fresh;
        added.push_back(fresh);
        Logger::DebugT(TAG, "New add-on {0} added", id);
        EventBus::Instance().FireEvent(CommonEvents::ADDONS_ADDED, fresh);
    }
    if (!added.empty())
        addOnImageDownloader->CheckAndDownload(added);
    // The limit is checked again against the store inventory. The list is saved and the change
    // fired only when something was taken off.
    auto changes = DisableTooManyAddOns();
    if (!changes.empty()) {
        SaveEnabledAddOns();
        Fire(std::move(changes));
    }
}

std::vector<AddOnChangeEvent> AddOnManager::DisableTooManyAddOns()
{
    const std::int32_t limit = storeInventory->AddOnNumberLimit();
    std::vector<AddOnChangeEvent> changes;
    std::lock_guard lock(enabledMutex);
    const auto worn = static_cast<std::int32_t>(enabledAddOns.size());
    // The oldest entries are removed first. For example, with a limit of 3 and 5 worn add-ons, the
    // excess is 2 and the two at the front go back to READY. A limit of 0 or less makes the excess
    // equal to the worn count, so every worn add-on is taken off.
    const std::int32_t excess = limit > 0 ? worn - limit : worn;
    if (excess <= 0)
        return changes;
    Logger::DebugT(TAG, "Disabling {0} too many add-ons (max={1})", excess, limit);
    for (std::int32_t i = 0; i < excess; ++i) {
        const auto addOn = enabledAddOns.front();
        enabledAddOns.erase(enabledAddOns.begin());
        // Each worn entry is expected to be ENABLED; one that is not throws
        // `InvalidOperationException`.
        if (addOn->State() != AddOnState::ENABLED)
            throw Runtime::InvalidOperationException("Add-on is NOT enabled: " + addOn->ToString());
        addOn->SetState(AddOnState::READY);
        Logger::DebugT(TAG, "Add-on {0} disabled due to max number limit: {1}", addOn->Id(), limit);
        changes.push_back({addOn, AddOnState::ENABLED});
    }
    return changes;
}

std::vector<AddOnChangeEvent> AddOnManager::DisableConflictAddOns(const AddOn& addOn)
{
    std::vector<AddOnChangeEvent> changes;
    std::lock_guard lock(enabledMutex);
    // Every worn add-on that shares at least one conflict class with the new one is removed. For
    // example, if the new one has {"hat"}, a worn one with {"hat","glasses"} is removed. The state
    // recorded is the one it had before being set to READY.
    const auto& wanted = *addOn.ConflictClasses();
    std::erase_if(enabledAddOns, [&](const std::shared_ptr<AddOn>& worn) {
        const bool conflicts = std::ranges::any_of(*worn->ConflictClasses(), [&](const std::string& slot) {
            return std::ranges::find(wanted, slot) != wanted.end();
        });
        if (!conflicts)
            return false;
        changes.push_back({worn, worn->State()});
        worn->SetState(AddOnState::READY);
        Logger::DebugT(TAG, "Add-on {0} disabled due to conflict with {1}", worn->Id(), addOn.Id());
        return true;
    });
    return changes;
}

bool AddOnManager::LoadFrames(const std::shared_ptr<AddOn>& addOn)
{
    try {
        // On failure, the add-on is taken off the worn list here; the caller decides whether to
        // fire an event.
        addOn->LoadFrameData();
        return true;
    } catch (const std::exception& e) {
        // The info file is gone or damaged: the add-on must be installed again.
        Logger::ErrorT(TAG, e, "Add-on {0} has no readable frame record", addOn->Id());
        addOn->SetInstallError(std::current_exception());
        addOn->SetState(AddOnState::INSTALL_ERROR);
        RemoveEnabled(addOn);
        return false;
    }
}

std::vector<AddOnChangeEvent> AddOnManager::EnableAddOn(const std::shared_ptr<AddOn>& addOn, bool disableConflicting)
{
    // Only a READY add-on can be worn; any other state returns no changes and fires nothing.
    if (addOn->State() != AddOnState::READY)
        return {};
    // When the frame record cannot be loaded, one change is fired with READY as the previous
    // state, and the empty return tells the caller that nothing was taken off.
    if (!LoadFrames(addOn)) {
        Fire({{addOn, AddOnState::READY}});
        return {};
    }
    // Conflicts are removed before the new add-on is appended, so it never conflicts with itself.
    // Because it sits at the back, the limit removes it last: with a limit of 2 and [A,B] worn,
    // enabling C gives [A,B,C] and then removes A.
    auto changes = disableConflicting ? DisableConflictAddOns(*addOn) : std::vector<AddOnChangeEvent>{};
    addOn->SetState(AddOnState::ENABLED);
    {
        std::lock_guard lock(enabledMutex);
        enabledAddOns.push_back(addOn);
    }
    auto limited = DisableTooManyAddOns();
    changes.insert(changes.end(), limited.begin(), limited.end());
    SaveEnabledAddOns();
    Logger::DebugT(TAG, "Add-on {0} enabled", addOn->Id());
    // The fired list starts with the enabled add-on and then lists the ones taken off. The
    // returned list holds only the ones taken off.
    std::vector<AddOnChangeEvent> announced{{addOn, AddOnState::READY}};
    announced.insert(announced.end(), changes.begin(), changes.end());
    Fire(std::move(announced));
    return changes;
}

void AddOnManager::DisableAddOn(const std::shared_ptr<AddOn>& addOn)
{
    // There is no state check: any add-on is set to READY, and the change records whatever state
    // it had before.
    const auto previous = addOn->State();
    addOn->SetState(AddOnState::READY);
    RemoveEnabled(addOn);
    SaveEnabledAddOns();
    Logger::DebugT(TAG, "Add-on {0} disabled", addOn->Id());
    Fire({{addOn, previous}});
}

void AddOnManager::SaveEnabledAddOns()
{
    std::vector<std::string> ids;
    // Only the permanent worn list is saved. Add-ons worn for a preview are never persisted.
    for (const auto& addOn : GetEnabledAddons(false))
        ids.push_back(addOn->Id());
    EnabledAddonsStorage(EnabledAddonsKey, std::nullopt).SetValue(std::move(ids));
}

void AddOnManager::AddOwned(const std::shared_ptr<AddOn>& addOn)
{
    // Adding is idempotent, and it also files the add-on under the "my items" category.
    if (std::ranges::find(boughtAddOns, addOn) == boughtAddOns.end())
        boughtAddOns.push_back(addOn);
    (*addOn->CategoryMap())[AddOnCategory::MY_ITEMS_CATEGORY_ID] = myItemsCategory;
}

void AddOnManager::RemoveOwned(const std::shared_ptr<AddOn>& addOn)
{
    std::erase(boughtAddOns, addOn);
    addOn->CategoryMap()->erase(AddOnCategory::MY_ITEMS_CATEGORY_ID);
}

void AddOnManager::RemoveEnabled(const std::shared_ptr<AddOn>& addOn)
{
    std::lock_guard lock(enabledMutex);
    std::erase(enabledAddOns, addOn);
}

bool AddOnManager::IsEnabled(const std::shared_ptr<AddOn>& addOn) const
{
    std::lock_guard lock(enabledMutex);
    return std::ranges::find(enabledAddOns, addOn) != enabledAddOns.end();
}

void AddOnManager::BuyAddOn(const std::shared_ptr<AddOn>& addOn)
{
    // An add-on in any state other than the three unbought ones throws, and the purchase is not
    // attempted.
    if (!IsNotBought(addOn->State()))
        throw Runtime::InvalidOperationException("Add-on is already bought: " + addOn->ToString());
    const bool consumable = addOn->IsConsumable();
    // Only non-consumables are blocked by a deletion in progress. `CanInstall` has already reset
    // the add-on's state and notified the user.
    if (!consumable && !CanInstall(addOn))
        return;
    // Paid first: a purchase the store refuses (a full disk) leaves the add-on unbought.
    if (!vcaManager->BuyAddOnAtFullPrice(*addOn))
        return;
    const auto previous = addOn->State();
    const AddonInfoState installed = addOn->AddonInfoState();
    // After payment, the new state comes from the install info. Consumables never join the owned
    // list, so they never appear under "my items".
    addOn->SetState(OwnedStateOf(installed));
    if (!consumable)
        AddOwned(addOn);
    Logger::DebugT(TAG, "Add-on {0} bought; consumable={1}; installed={2}", addOn->Id(), consumable ? "True" : "False",
                   NameOf(installed));
    Fire({{addOn, previous}});
}

void AddOnManager::SellAddOn(const std::shared_ptr<AddOn>& addOn)
{
    const auto previous = addOn->State();
    if (IsNotBought(previous) || IsInstalling(previous))
        return;
    // Paid out first: a sale the store refuses (a full disk) leaves the add-on owned and worn.
    if (!vcaManager->SellAddOnAtDiscountPrice(*addOn))
        return;
    // A worn add-on is taken off and the worn list saved before it becomes NOT_BOUGHT. One event
    // is fired, carrying the state it had before the sale.
    if (previous == AddOnState::ENABLED) {
        addOn->SetState(AddOnState::READY);
        RemoveEnabled(addOn);
        SaveEnabledAddOns();
        Logger::DebugT(TAG, "Add-on {0} disabled", addOn->Id());
    }
    addOn->SetState(AddOnState::NOT_BOUGHT);
    RemoveOwned(addOn);
    Logger::DebugT(TAG, "Add-on {0} sold", addOn->Id());
    Fire({{addOn, previous}});
}

void AddOnManager::DeleteAddOn(const std::shared_ptr<AddOn>& addOn)
{
    {
        std::lock_guard lock(deleteMutex);
        // If `insert` returns false, a deletion of this id is already running, and this request
        // does nothing.
        if (!deleteInProgress.insert(addOn->Id()).second)
            return;
    }
    Runtime::ThreadPool::Post([this, addOn] {
        try {
            // The id is removed whether the deletion succeeded or threw, so a failure does not
            // block future installs. The captured `shared_ptr` keeps the add-on alive until the
            // task ends.
            AddonInfoParser::DeleteAddon(*addOn);
        } catch (const std::exception& e) {
            Logger::ErrorT(TAG, e, "Deleting add-on {0} failed", addOn->Id());
        }
        std::lock_guard lock(deleteMutex);
        deleteInProgress.erase(addOn->Id());
    });
}

bool AddOnManager::IsDeleteInProgress(const std::string& id) const
{
    std::lock_guard lock(deleteMutex);
    return deleteInProgress.contains(id);
}

bool AddOnManager::CanInstall(const std::shared_ptr<AddOn>& addOn)
{
    if (!IsDeleteInProgress(addOn->Id()))
        return true;
    // The dialog is shown without waiting for it to close, and the add-on is reset to NOT_BOUGHT
    // with its previous state posted.
    Runtime::Forget(XAML::SystemDialog::ShowAsync("", Localization::LocalizationManager::RecycleInProgress(),
                                                  {Localization::LocalizationManager::Ok()}));
    const auto previous = addOn->State();
    addOn->SetState(AddOnState::NOT_BOUGHT);
    EventBus::Instance().PostEvent(CommonEvents::ADDONS_CHANGED, std::vector<AddOnChangeEvent>{{addOn, previous}});
    return false;
}

void AddOnManager::InstallAddOn(const std::shared_ptr<AddOn>& addOn)
{
    const auto previous = addOn->State();
    // Installation starts only from BOUGHT_NOT_INSTALLED, INSTALL_ERROR or TO_UPDATE. The
    // PENDING_INSTALL change is fired before the item is queued.
    if (previous != AddOnState::BOUGHT_NOT_INSTALLED && previous != AddOnState::INSTALL_ERROR
        && previous != AddOnState::TO_UPDATE)
        return;
    Logger::DebugT(TAG, "Add-on {0} pending installing", addOn->Id());
    addOn->SetState(AddOnState::PENDING_INSTALL);
    Fire({{addOn, previous}});
    addOnDownloader->Enqueue(AddOnDownloaderQueueItem::CreateForAddOn(addOn));
}

void AddOnManager::UpdateAddOn(const std::shared_ptr<AddOn>& addOn)
{
    // An update is an install that starts from TO_UPDATE; in any other state the call does
    // nothing.
    if (addOn->State() == AddOnState::TO_UPDATE)
        InstallAddOn(addOn);
}

AddonInfoState AddOnManager::IsAddOnInstalled(const std::shared_ptr<AddOn>& addOn) const
{
    return addOn->AddonInfoState();
}

} // namespace Veltrix::Parlora::Addons

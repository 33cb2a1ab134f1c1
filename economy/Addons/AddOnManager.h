#pragma once

#include "economy/Addons/AddOn.h"
#include "economy/Addons/AddOnCategory.h"
#include "economy/Addons/AddOnChangeEvent.h"
#include "economy/Addons/IAddOnDownloader.h"
#include "economy/Addons/IAddOnImageDownloader.h"

#include <boost/signals2/connection.hpp>
#include <nlohmann/json_fwd.hpp>

#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace Veltrix::Parlora::VirtualCurrency {
class VcaManager;
}

namespace Veltrix::Parlora::Addons {

class StoreInventory;
class AddOnManagerTestAccess;

// The add-on store's owner: the catalogue from the grid, the owned and worn add-ons,
// buying and recycling through the gold-coin manager, installations through the
// downloader, the worn list in the local setting "enabledAddons", and ADDONS_ADDED and
// ADDONS_CHANGED on the event bus.
//
// UI thread, except GetEnabledAddons (any thread: the engine's frame build) and the
// deletion of an add-on's files (a pool thread).
class AddOnManager {
public:
    static constexpr const char* TAG = "AddOnManager";
    static constexpr const char* EnabledAddonsKey = "enabledAddons";

    // The manager while the app has add-ons; null while it has none.
    static AddOnManager* Instance();

    // A manager over the given collaborators; null ones fail with ArgumentNullException
    // ("Argument '...' cannot be null").
    AddOnManager(VirtualCurrency::VcaManager* vcaManager, StoreInventory* storeInventory,
                 std::unique_ptr<IAddOnDownloader> addOnDownloader, std::unique_ptr<IAddOnImageDownloader> addOnImageDownloader);
    ~AddOnManager();
    AddOnManager(const AddOnManager&) = delete;
    AddOnManager& operator=(const AddOnManager&) = delete;

    // The catalogue is set up and the downloader has reported that it is initialised.
    bool IsReady() const;
    std::shared_ptr<AddOn> GetAddOn(const std::string& id) const;
    // Empty before the first set-up.
    std::map<std::string, std::shared_ptr<AddOn>> GetAllAddOns() const;
    std::map<std::string, std::shared_ptr<AddOnCategory>> GetAddOnCategories() const;

    // The worn add-ons, oldest first, followed with includeTemporary by those worn for a
    // preview. A copy: the caller may keep it while the lists change. Any thread.
    std::vector<std::shared_ptr<AddOn>> GetEnabledAddons(bool includeTemporary) const;

    IAddOnDownloader& AddOnDownloader() { return *addOnDownloader; }
    IAddOnImageDownloader& AddOnImageDownloader() { return *addOnImageDownloader; }
    Addons::StoreInventory& StoreInventory() { return *storeInventory; }

    // Catalogue set-up from a grid: the first one initialises, later ones merge. Does
    // nothing until the store inventory has a download base.
    void SetupAddOns(const nlohmann::json& grid);

    void BuyAddOn(const std::shared_ptr<AddOn>& addOn);
    void SellAddOn(const std::shared_ptr<AddOn>& addOn);
    // Deletes the add-on's files on a pool thread; a second request while one runs does
    // nothing.
    void DeleteAddOn(const std::shared_ptr<AddOn>& addOn);
    void InstallAddOn(const std::shared_ptr<AddOn>& addOn);
    void UpdateAddOn(const std::shared_ptr<AddOn>& addOn);
    // Wears a READY add-on, taking off those it conflicts with (when asked) and the oldest
    // beyond the limit. An add-on whose frame record cannot be loaded ends in
    // INSTALL_ERROR instead. Returns the changes of the add-ons taken off.
    std::vector<AddOnChangeEvent> EnableAddOn(const std::shared_ptr<AddOn>& addOn, bool disableConflicting = true);
    void DisableAddOn(const std::shared_ptr<AddOn>& addOn);
    AddonInfoState IsAddOnInstalled(const std::shared_ptr<AddOn>& addOn) const;
    // False, after telling the user and making the add-on NOT_BOUGHT, while its files are
    // being deleted. Any thread.
    bool CanInstall(const std::shared_ptr<AddOn>& addOn);

    // Whether the add-on's files are being deleted. Any thread.
    bool IsDeleteInProgress(const std::string& id) const;

private:
    friend class AddOnManagerTestAccess;

    void Initialize(const nlohmann::json& grid, std::map<std::string, std::shared_ptr<AddOnCategory>> categories,
                    std::map<std::string, std::shared_ptr<AddOn>> addOns);
    void Merge(const std::map<std::string, std::shared_ptr<AddOnCategory>>& categories,
               const std::map<std::string, std::shared_ptr<AddOn>>& addOns);
    // The state of one catalogue add-on at the first set-up; false to leave the image list.
    bool InitializeState(const std::shared_ptr<AddOn>& addOn, const std::set<std::string>& withdrawn);
    std::vector<AddOnChangeEvent> DisableTooManyAddOns();
    std::vector<AddOnChangeEvent> DisableConflictAddOns(const AddOn& addOn);
    // Loads the frame record; on failure the add-on ends in INSTALL_ERROR (change recorded).
    bool LoadFrames(const std::shared_ptr<AddOn>& addOn);
    void SaveEnabledAddOns();
    void AddOwned(const std::shared_ptr<AddOn>& addOn);
    void RemoveOwned(const std::shared_ptr<AddOn>& addOn);
    void RemoveEnabled(const std::shared_ptr<AddOn>& addOn);
    bool IsEnabled(const std::shared_ptr<AddOn>& addOn) const;
    static void Fire(std::vector<AddOnChangeEvent> changes);

    bool initialized = false;
    VirtualCurrency::VcaManager* vcaManager;
    Addons::StoreInventory* storeInventory;
    std::unique_ptr<IAddOnDownloader> addOnDownloader;
    std::unique_ptr<IAddOnImageDownloader> addOnImageDownloader;
    boost::signals2::scoped_connection initializedConnection;

    std::vector<std::shared_ptr<AddOn>> boughtAddOns;
    // Guards the two worn lists, which the engine reads from its own thread.
    mutable std::mutex enabledMutex;
    std::vector<std::shared_ptr<AddOn>> enabledAddOns;
    std::vector<std::shared_ptr<AddOn>> temporaryEnabledAddOns;
    bool hasCatalogue = false;
    std::map<std::string, std::shared_ptr<AddOnCategory>> addOnCategories;
    std::map<std::string, std::shared_ptr<AddOn>> addOns;
    std::shared_ptr<AddOnCategory> myItemsCategory;

    mutable std::mutex deleteMutex;
    std::set<std::string> deleteInProgress;
};

} // namespace Veltrix::Parlora::Addons

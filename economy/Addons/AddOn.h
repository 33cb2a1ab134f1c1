#pragma once

#include "economy/Addons/AddOnCategory.h"
#include "economy/Addons/AddOnState.h"
#include "economy/Addons/AddonInfo.h"

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <exception>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace Veltrix::Parlora::Addons {

// One wearable add-on of the store catalogue: the catalogue values read from the grid
// and the run-time state the add-on manager keeps for it.
//
// Catalogue values and State are plain data of the UI thread (the manager, the wardrobe
// and the download callbacks it marshals there). The frame record is loaded at most once
// and may be read from any thread.
class AddOn {
public:
    using StringList = std::vector<std::string>;
    using CategoryMapType = std::map<std::string, std::shared_ptr<AddOnCategory>>;

    AddOn() = default;
    AddOn(const AddOn&) = delete;
    AddOn& operator=(const AddOn&) = delete;

    // The text before the first "." of animationUrls as a decimal integer; 1 when that is
    // not an integer (also for an empty text).
    static std::int32_t ParseAddOnVersion(const std::string& animationUrls);

    // A new add-on with the given id and this one's catalogue values, state, frame record
    // and category map; the category map and both lists are shared with this one. Install
    // progress and error start fresh and the clone loads its own frame record.
    std::shared_ptr<AddOn> CloneWithNewId(const std::string& newId) const;

    // The whole number nearest to Price x 0.01 x ReturnDiscount (halves to even), formed
    // the way the store has always formed it: 0.01 and both integers in single precision,
    // the products in double. The single-precision 0.01 lies just below 0.01, so an exact
    // half of the true product rounds down (15 x 50 % gives 7).
    std::int32_t CalculateReturnPrice() const;

    // Loads the frame record from the add-on's info file, once; later calls do nothing.
    // A missing or unreadable info file throws and leaves it unloaded. Any thread.
    void LoadFrameData();

    // Catalogue values ("addOnId" gives Id; every other key matches its property's name
    // regardless of case).
    const std::string& Id() const { return id; }
    void SetId(std::string value) { id = std::move(value); }
    // Ids of the store categories that list the add-on, never null.
    const std::shared_ptr<StringList>& Categories() const { return categories; }
    // Ids of the body slots the add-on occupies, never null.
    const std::shared_ptr<StringList>& ConflictClasses() const { return conflictClasses; }
    // Fill the lists from a JSON array of texts (null gives an empty list).
    void SetCategoriesToken(const nlohmann::json& token);
    void SetConflictClassesToken(const nlohmann::json& token);
    const std::string& Description() const { return description; }
    void SetDescription(std::string value) { description = std::move(value); }
    // Price in gold coins.
    std::int32_t Price() const { return price; }
    void SetPrice(std::int32_t value) { price = value; }
    // Percentage of Price paid back when the add-on is recycled.
    std::int32_t ReturnDiscount() const { return returnDiscount; }
    void SetReturnDiscount(std::int32_t value) { returnDiscount = value; }
    std::int32_t BuyAgainDiscount() const { return buyAgainDiscount; }
    void SetBuyAgainDiscount(std::int32_t value) { buyAgainDiscount = value; }
    // Order in the wardrobe's lists, ascending.
    std::int32_t Position() const { return position; }
    void SetPosition(std::int32_t value) { position = value; }
    // Drawing order of the add-on's images over the character.
    std::int32_t Z() const { return z; }
    void SetZ(std::int32_t value) { z = value; }
    const std::string& PreviewFolder() const { return previewFolder; }
    void SetPreviewFolder(std::string value) { previewFolder = std::move(value); }
    const std::string& IconFolder() const { return iconFolder; }
    void SetIconFolder(std::string value) { iconFolder = std::move(value); }
    const std::string& AnimationFolder() const { return animationFolder; }
    void SetAnimationFolder(std::string value) { animationFolder = std::move(value); }
    const std::string& PreviewOffUrl() const { return previewOffUrl; }
    void SetPreviewOffUrl(std::string value) { previewOffUrl = std::move(value); }
    const std::string& PreviewOnUrl() const { return previewOnUrl; }
    void SetPreviewOnUrl(std::string value) { previewOnUrl = std::move(value); }
    const std::string& ThumbnailUrl() const { return thumbnailUrl; }
    void SetThumbnailUrl(std::string value) { thumbnailUrl = std::move(value); }
    const std::string& IconUrl() const { return iconUrl; }
    void SetIconUrl(std::string value) { iconUrl = std::move(value); }
    // Tail of the archive name: the version, ".", the archive extension ("3.zip").
    const std::string& AnimationUrls() const { return animationUrls; }
    void SetAnimationUrls(std::string value) { animationUrls = std::move(value); }
    const std::string& Vopt() const { return vopt; }
    void SetVopt(std::string value) { vopt = std::move(value); }
    const std::string& Backgrounds() const { return backgrounds; }
    void SetBackgrounds(std::string value) { backgrounds = std::move(value); }
    const std::string& CompatibleCharacters() const { return compatibleCharacters; }
    void SetCompatibleCharacters(std::string value) { compatibleCharacters = std::move(value); }
    // Opened by the add-on preview when its background is tapped; empty for none.
    const std::string& OnClickUrl() const { return onClickUrl; }
    void SetOnClickUrl(std::string value) { onClickUrl = std::move(value); }
    const std::string& OnClickDialogIcon() const { return onClickDialogIcon; }
    void SetOnClickDialogIcon(std::string value) { onClickDialogIcon = std::move(value); }
    const std::string& OnClickDialogText() const { return onClickDialogText; }
    void SetOnClickDialogText(std::string value) { onClickDialogText = std::move(value); }
    const std::string& OnClickDialogTitle() const { return onClickDialogTitle; }
    void SetOnClickDialogTitle(std::string value) { onClickDialogTitle = std::move(value); }
    std::int32_t OldHeight() const { return oldHeight; }
    void SetOldHeight(std::int32_t value) { oldHeight = value; }

    // Run-time state.
    AddOnState State() const { return state; }
    void SetState(AddOnState value) { state = value; }
    // The categories the add-on is shown in, never null.
    const std::shared_ptr<CategoryMapType>& CategoryMap() const { return categoryMap; }
    // Download or extraction progress in percent; 100 when installed.
    std::int32_t InstallProgress() const { return installProgress; }
    void SetInstallProgress(std::int32_t value) { installProgress = value; }
    // The failure of the last installation attempt; null for none.
    const std::exception_ptr& InstallError() const { return installError; }
    void SetInstallError(std::exception_ptr value) { installError = std::move(value); }
    // The installed add-on's frames; null while not loaded. Any thread.
    std::shared_ptr<const AddonInfo> AnimationFrames() const;
    void SetAnimationFrames(std::shared_ptr<const AddonInfo> value);

    // Derived values.
    std::int32_t AddOnVersion() const { return ParseAddOnVersion(animationUrls); }
    // Whether this version's files (or an older version's) are installed.
    Addons::AddonInfoState AddonInfoState() const;
    // The address of the add-on's animation archive.
    std::string FullAnimationUrl() const;
    // Listed in the drinks category: never owned, used up when bought.
    bool IsConsumable() const;

    // "AddOn [id=..., conflictClasses=..., ...]" for log lines.
    std::string ToString() const;

private:
    std::string id;
    std::shared_ptr<StringList> categories = std::make_shared<StringList>();
    std::shared_ptr<StringList> conflictClasses = std::make_shared<StringList>();
    std::string description;
    std::int32_t price = 0;
    std::int32_t returnDiscount = 0;
    std::int32_t buyAgainDiscount = 0;
    std::int32_t position = 0;
    std::int32_t z = 0;
    std::string previewFolder;
    std::string iconFolder;
    std::string animationFolder;
    std::string previewOffUrl;
    std::string previewOnUrl;
    std::string thumbnailUrl;
    std::string iconUrl;
    std::string animationUrls;
    std::string vopt;
    std::string backgrounds;
    std::string compatibleCharacters;
    std::string onClickUrl;
    std::string onClickDialogIcon;
    std::string onClickDialogText;
    std::string onClickDialogTitle;
    std::int32_t oldHeight = 0;

    AddOnState state = AddOnState::NOT_BOUGHT;
    std::shared_ptr<CategoryMapType> categoryMap = std::make_shared<CategoryMapType>();
    std::int32_t installProgress = 0;
    std::exception_ptr installError;

    // Held while the record loads, so two threads asking at once load it once; guards
    // the loaded flag.
    std::mutex loadMutex;
    bool framesLoaded = false;
    // Guards the record only, never across file work, so readers (the engine's frame
    // build) never wait for a load.
    mutable std::mutex framesMutex;
    std::shared_ptr<const AddonInfo> animationFrames;
};

// The catalogue reader's conversion of one grid entry; keys not listed are ignored.
void from_json(const nlohmann::json& json, AddOn& addOn);

} // namespace Veltrix::Parlora::Addons

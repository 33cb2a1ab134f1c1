/*
 * Holds the store settings read from the grid: download base address, add-on count limit and asset
 * height. It builds remote addresses and local paths for add-on animations, previews, icons,
 * category icons and backgrounds. The asset height comes from a measure function registered
 * through SetAssetsMeasure. The base address has its own mutex, and the measure has a separate
 * static one.
 */
#include "economy/Addons/StoreInventory.h"

#include "economy/Addons/AddOn.h"
#include "economy/Addons/AddOnCategory.h"
#include "platform/Core/AppConfiguration.h"
#include "platform/Utils/JsonExtensions.h"
#include "platform/WinUtils/Log/Logger.h"
#include "platform/WinUtils/Storage/IsolatedStorageProperty.h"
#include "platform/WinUtils/Utils/Assert.h"
#include "runtime/Exceptions.h"
#include "runtime/Format.h"
#include "runtime/storage/StorageAddress.h"
#include "runtime/storage/StorageRoots.h"

#include <algorithm>

namespace Veltrix::Parlora::Addons {

using Veltrix::Utils::JsonExtensions;

namespace {
// Declared here because Setup uses it before the namespace that defines it.
bool HasAssetsMeasure();
}

StoreInventory& StoreInventory::Instance()
{
    static StoreInventory instance;
    return instance;
}

std::optional<std::string> StoreInventory::DlBaseUrl() const
{
    std::lock_guard lock(m_mutex);
    // Returns a copy taken under the lock.
    return m_dlBaseUrl;
}

void StoreInventory::SetDlBaseUrl(std::optional<std::string> value)
{
    std::lock_guard lock(m_mutex);
    m_dlBaseUrl = std::move(value);
}

void StoreInventory::Setup(const nlohmann::json& grid)
{
    // The grid can arrive before the engine is set up: the height stays as it was then
    // (set again by the next grid), and the store's other settings are still read.
    if (HasAssetsMeasure())
        SetHeight(MeasureAssets(true));
    else
        WinUtils::Log::Logger::WarnT("StoreInventory", "No engine yet; the add-on asset height stays {0}", Height());
    // A missing limit takes the default. Clamping keeps it in [0, MaxAddOnNumberLimit], so -5
    // becomes 0.
    const auto limit = JsonExtensions::ParseProperty<std::int32_t>(grid, "storeInventory.addOnNumberLimit",
                                                                   DefaultAddOnNumberLimit);
    // A missing dlBaseUrl becomes nullopt, which makes GetAnimationUrl fall back.
    SetDlBaseUrl(JsonExtensions::ParseProperty<std::optional<std::string>>(grid, "storeInventory.dlBaseUrl"));
    SetAddOnNumberLimit(std::clamp(limit, 0, MaxAddOnNumberLimit));
}

namespace {

std::mutex& MeasureMutex()
{
    static std::mutex mutex;
    return mutex;
}

// Function-local statics are built on first use, so any caller sees them initialized.
StoreInventory::AssetsMeasure& Measure()
{
    static StoreInventory::AssetsMeasure measure;
    return measure;
}

bool HasAssetsMeasure()
{
    std::lock_guard lock(MeasureMutex());
    return static_cast<bool>(Measure());
}

} // namespace

void StoreInventory::SetAssetsMeasure(AssetsMeasure measure)
{
    std::lock_guard lock(MeasureMutex());
    Measure() = std::move(measure);
}

std::int32_t StoreInventory::MeasureAssets(bool wantHeight)
{
    AssetsMeasure measure;
    {
        std::lock_guard lock(MeasureMutex());
        // Copied under the lock and called after it. The mutex is not held while the measure runs,
        // and a concurrent SetAssetsMeasure cannot replace it mid-call.
        measure = Measure();
    }
    WinUtils::Utils::Assert::NotNull(measure, "Engine instance is null");
    return measure(wantHeight);
}

std::string StoreInventory::GetAnimationUrl(const std::string& addOnId, const std::string& folder,
                                            const std::string& version) const
{
    std::string base;
    // The grid address comes first, then the stored "assetsURLPrefix", then the configuration
    // fallback.
    if (auto dlBaseUrl = DlBaseUrl()) {
        base = std::move(*dlBaseUrl);
    } else {
        const WinUtils::Storage::IsolatedStorageProperty<std::optional<std::string>> stored("assetsURLPrefix", std::nullopt);
        base = stored.Value().value_or(Core::AppConfiguration::AssetsURLPrefixFallback());
    }
    // Folder "hats", id "h1", height 480 and version "png" give base + "hats/h1.480.a.png".
    return Runtime::Format("{0}{1}/{2}.{3}.a.{4}", base, folder, addOnId, Height(), version);
}

std::string StoreInventory::PreviewPath(const AddOn& addOn, const std::string& last) const
{
    // Shared by the preview and thumbnail addresses, which differ only in the last part passed in.
    return Runtime::Format("{0}/{1}.on.{2}.a.{3}", addOn.PreviewFolder(), addOn.Id(), Height(), last);
}

std::string StoreInventory::GetPreviewOnUrl(const AddOn& addOn) const
{
    return Base() + PreviewPath(addOn, addOn.PreviewOnUrl());
}

std::string StoreInventory::GetPreviewOffUrl(const AddOn& addOn) const
{
    return Base() + PreviewPath(addOn, addOn.PreviewOffUrl());
}

std::string StoreInventory::GetThumbnailnUrl(const AddOn& addOn) const
{
    return Base() + PreviewPath(addOn, addOn.ThumbnailUrl());
}

std::string StoreInventory::GetPreviewOnFilepath(const AddOn& addOn) const
{
    return std::string(LocalBaseUri) + "/" + PreviewPath(addOn, addOn.PreviewOnUrl());
}

std::string StoreInventory::GetIconUrl(const AddOn& addOn) const
{
    return Runtime::Format("{0}{1}/{2}.{3}.{4}", Base(), addOn.IconFolder(), addOn.Id(), IconSize(), addOn.IconUrl());
}

std::string StoreInventory::GetIconFilepath(const AddOn& addOn) const
{
    return Runtime::Format("{0}/{1}/{2}.{3}.{4}", LocalBaseUri, addOn.IconFolder(), addOn.Id(), IconSize(), addOn.IconUrl());
}

std::string StoreInventory::GetCategoryIconUrl(const AddOnCategory& category) const
{
    // Category icons use a fixed 148 instead of IconSize().
    return Base() + category.Folder + "/" + category.Id + ".148." + category.IconUrl;
}

std::string StoreInventory::GetCategoryIconFilepath(const AddOnCategory& category) const
{
    return std::string(LocalBaseUri) + "/" + category.Folder + "/" + category.Id + ".148." + category.IconUrl;
}

std::optional<std::filesystem::path> StoreInventory::LocalImageFile(const std::string& filepath)
{
    try {
        // A path that Combine rejects with ArgumentException gives nullopt; other exceptions
        // propagate.
        return Runtime::StorageAddress::Combine(Runtime::StorageRoots::LocalFolder(), filepath);
    } catch (const Runtime::ArgumentException&) {
        return std::nullopt;
    }
}

std::string StoreInventory::GetAdditionalBackgroundFilename(const std::string& name, bool fixedSize, bool noSize) const
{
    // noSize wins over fixedSize. Fixed size uses 480, otherwise the current height: "sky" at 720
    // gives "sky.720.a.jpg".
    if (noSize)
        return name + ".jpg";
    if (fixedSize)
        return name + ".480.a.jpg";
    return Runtime::Format("{0}.{1}.a.jpg", name, Height());
}

std::string StoreInventory::GetAdditionalBackgroundUrl(const std::string& filename) const
{
    return Base() + "background/" + filename;
}

} // namespace Veltrix::Parlora::Addons

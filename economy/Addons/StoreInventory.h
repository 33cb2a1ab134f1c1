#pragma once

#include <nlohmann/json.hpp>

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>

namespace Veltrix::Parlora::Addons {

class AddOn;
struct AddOnCategory;

// The add-on store's settings from the grid and the download addresses and cache paths
// built from them. Any thread.
class StoreInventory {
public:
    // The local folder's cache of add-on images.
    static constexpr const char* LocalBaseUri = "CachedAddonImages";
    static constexpr std::int32_t DefaultAddOnNumberLimit = 2;
    static constexpr std::int32_t MaxAddOnNumberLimit = 9;

    static StoreInventory& Instance();

    // Edge of an add-on icon in pixels, used in icon file names. Initially 148.
    std::int32_t IconSize() const { return m_iconSize.load(); }
    void SetIconSize(std::int32_t value) { m_iconSize.store(value); }
    // Height of the character's frames, the asset size in add-on file names.
    std::int32_t Height() const { return m_height.load(); }
    void SetHeight(std::int32_t value) { m_height.store(value); }
    // How many add-ons may be worn at once, 0 to 9.
    std::int32_t AddOnNumberLimit() const { return m_addOnNumberLimit.load(); }
    void SetAddOnNumberLimit(std::int32_t value) { m_addOnNumberLimit.store(value); }
    // Base address of every add-on download; none until the grid gave one.
    std::optional<std::string> DlBaseUrl() const;
    void SetDlBaseUrl(std::optional<std::string> value);
    // Whether the grid gave a download base.
    bool IsReady() const { return DlBaseUrl().has_value(); }

    // Reads the store keys of a grid (a JSON object): the engine's frame height, the
    // limit ("storeInventory.addOnNumberLimit", 2 when missing, kept within 0..9) and
    // the base ("storeInventory.dlBaseUrl"). Before the engine is set up the height stays
    // as it was (logged).
    void Setup(const nlohmann::json& grid);
    // The running engine's video height (wantHeight) or width. Throws
    // ArgumentNullException "Engine instance is null" before the engine is set up.
    static std::int32_t MeasureAssets(bool wantHeight);
    // How the running engine is measured; the engine's holder sets it whenever the
    // engine changes (null while there is none), so this library needs no engine of its own.
    using AssetsMeasure = std::function<std::int32_t(bool wantHeight)>;
    static void SetAssetsMeasure(AssetsMeasure measure);

    // The address of an add-on's animation archive: base, folder, "/", id, ".", Height,
    // ".a.", version (the add-on's version text, "3.zip"). The base is DlBaseUrl, else the
    // stored "assetsURLPrefix", else the configured fallback asset base.
    std::string GetAnimationUrl(const std::string& addOnId, const std::string& folder, const std::string& version) const;

    // Image addresses and their cache paths (relative to the local folder).
    std::string GetPreviewOnUrl(const AddOn& addOn) const;
    std::string GetPreviewOffUrl(const AddOn& addOn) const;
    std::string GetThumbnailnUrl(const AddOn& addOn) const;
    std::string GetPreviewOnFilepath(const AddOn& addOn) const;
    std::string GetIconUrl(const AddOn& addOn) const;
    std::string GetIconFilepath(const AddOn& addOn) const;
    // Category icons always have the size 148.
    std::string GetCategoryIconUrl(const AddOnCategory& category) const;
    std::string GetCategoryIconFilepath(const AddOnCategory& category) const;
    // The file of such a cache path; none when the grid's names in it would lead out of
    // the cache (a "..", an empty name), so such a path never reads a file elsewhere.
    static std::optional<std::filesystem::path> LocalImageFile(const std::string& filepath);
    // "<name>.jpg" without a size, "<name>.480.a.jpg" at the fixed size, else
    // "<name>.<Height>.a.jpg".
    std::string GetAdditionalBackgroundFilename(const std::string& name, bool fixedSize, bool noSize) const;
    std::string GetAdditionalBackgroundUrl(const std::string& filename) const;

private:
    std::string Base() const { return DlBaseUrl().value_or(""); }
    // "<folder>/<id>.on.<Height>.a.<last>".
    std::string PreviewPath(const AddOn& addOn, const std::string& last) const;

    std::atomic<std::int32_t> m_iconSize = 148;
    std::atomic<std::int32_t> m_height = 0;
    std::atomic<std::int32_t> m_addOnNumberLimit = DefaultAddOnNumberLimit;
    mutable std::mutex m_mutex;
    std::optional<std::string> m_dlBaseUrl;
};

} // namespace Veltrix::Parlora::Addons

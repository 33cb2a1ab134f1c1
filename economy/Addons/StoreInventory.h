#pragma once

#include <nlohmann/json.hpp>

#include <atomic>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>

namespace Veltrix::Parlora::Addons {

// The add-on store's settings from the grid and the addresses built from them. So far
// the icon size, the asset height and the download base with the animation address;
// reading the store keys in Setup is still to be written. Any thread.
class StoreInventory {
public:
    static StoreInventory& Instance();

    // Edge of an add-on icon in pixels, used in icon file names. Initially 148.
    std::int32_t IconSize() const { return m_iconSize.load(); }
    void SetIconSize(std::int32_t value) { m_iconSize.store(value); }
    // Height of the character's frames, the asset size in add-on file names.
    std::int32_t Height() const { return m_height.load(); }
    void SetHeight(std::int32_t value) { m_height.store(value); }
    // Base address of every add-on download; none until the grid gave one.
    std::optional<std::string> DlBaseUrl() const;
    void SetDlBaseUrl(std::optional<std::string> value);

    // Reads the store keys of a grid (a JSON object).
    void Setup(const nlohmann::json& grid);

    // The address of an add-on's animation archive: base, folder, "/", id, ".", Height,
    // ".a.", version (the add-on's version text, "3.zip"). The base is DlBaseUrl, else the
    // stored "assetsURLPrefix", else the configured fallback asset base.
    std::string GetAnimationUrl(const std::string& addOnId, const std::string& folder, const std::string& version) const;

private:
    std::atomic<std::int32_t> m_iconSize = 148;
    std::atomic<std::int32_t> m_height = 0;
    mutable std::mutex m_mutex;
    std::optional<std::string> m_dlBaseUrl;
};

} // namespace Veltrix::Parlora::Addons

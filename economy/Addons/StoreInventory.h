#pragma once

#include <nlohmann/json.hpp>

#include <atomic>
#include <cstdint>

namespace Veltrix::Parlora::Addons {

// The add-on store's settings from the grid. So far only the icon size; reading the
// store keys in Setup is still to be written. Any thread.
class StoreInventory {
public:
    static StoreInventory& Instance();

    // Edge of an add-on icon in pixels, used in icon file names. Initially 148.
    std::int32_t IconSize() const { return m_iconSize.load(); }
    void SetIconSize(std::int32_t value) { m_iconSize.store(value); }

    // Reads the store keys of a grid (a JSON object).
    void Setup(const nlohmann::json& grid);

private:
    std::atomic<std::int32_t> m_iconSize = 148;
};

} // namespace Veltrix::Parlora::Addons

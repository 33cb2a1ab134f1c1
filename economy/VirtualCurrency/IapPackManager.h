#pragma once

#include <nlohmann/json.hpp>

#include <memory>
#include <mutex>

namespace Veltrix::Parlora::VirtualCurrency {

// The currency packs the grid defines ("iapuPacks"). So far it only keeps the grid's
// pack list as given; reading it into packs is still to be written. Any thread.
class IapPackManager {
public:
    static IapPackManager& Instance();

    // Reads the packs of a grid (a JSON object).
    void Setup(const nlohmann::json& grid);
    // Setup has run.
    bool IsReady() const;

private:
    mutable std::mutex m_mutex;
    std::shared_ptr<const nlohmann::json> m_packs;
};

} // namespace Veltrix::Parlora::VirtualCurrency

#include "economy/VirtualCurrency/IapPackManager.h"

namespace Veltrix::Parlora::VirtualCurrency {

IapPackManager& IapPackManager::Instance()
{
    static IapPackManager instance;
    return instance;
}

void IapPackManager::Setup(const nlohmann::json& grid)
{
    const auto it = grid.find("iapuPacks");
    auto packs = std::make_shared<const nlohmann::json>(it == grid.end() ? nlohmann::json::array() : *it);
    std::lock_guard lock(m_mutex);
    m_packs = std::move(packs);
}

bool IapPackManager::IsReady() const
{
    std::lock_guard lock(m_mutex);
    return m_packs != nullptr;
}

} // namespace Veltrix::Parlora::VirtualCurrency

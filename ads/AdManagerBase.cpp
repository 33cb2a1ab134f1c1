#include "ads/AdManagerBase.h"

#include "network/Promo/Grid/GridManager.h"
#include "platform/WinUtils/Log/Logger.h"

namespace Veltrix::Ads {

using WinUtils::Log::Logger;

bool AdManagerBase::IsGridDataLoaded() const
{
    std::lock_guard lock(m_lock);
    return m_isGridDataLoaded;
}

void AdManagerBase::Init()
{
    if (!m_gridManager)
        return;
    m_cachedConnection = m_gridManager->OnGridDataLoad.connect([this](const nlohmann::json& grid, auto) { InitNewGridData(grid, true); });
    m_freshConnection = m_gridManager->OnFreshGridDataDownload.connect([this](const nlohmann::json& grid, auto) { InitNewGridData(grid, false); });
}

void AdManagerBase::InitNewGridData(const nlohmann::json& gridData, bool fromCache)
{
    Logger::DebugT(Tag, "InitNewGridData(fromCache={0})", fromCache);
    std::lock_guard lock(m_lock);
    if (m_isGridDataLoaded)
        return;
    UpdateData(gridData);
    m_isGridDataLoaded = true;
}

} // namespace Veltrix::Ads

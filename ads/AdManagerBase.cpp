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
    // The grid manager raises its events, so it lives while a handler runs.
    const auto handler = [this, grid = m_gridManager.get()](const nlohmann::json& data, auto) { InitNewGridData(data, grid->Origin()); };
    // Ahead of the handlers connected earlier: the app starts a clip as a grid arrives
    // (AppManager::OnGridData), which must find the component configured by that grid.
    m_cachedConnection = m_gridManager->OnGridDataLoad.connect(handler, boost::signals2::at_front);
    m_freshConnection = m_gridManager->OnFreshGridDataDownload.connect(handler, boost::signals2::at_front);
}

void AdManagerBase::InitNewGridData(const nlohmann::json& gridData, Gleamnet::Promo::Grid::GridOrigin origin)
{
    Logger::DebugT(Tag, "InitNewGridData(fromCache={0})", origin != Gleamnet::Promo::Grid::GridOrigin::Downloaded);
    std::lock_guard lock(m_lock);
    if (m_isGridDataLoaded) {
        if (origin == Gleamnet::Promo::Grid::GridOrigin::Downloaded)
            CheckLaterGridData(gridData);
        return;
    }
    UpdateData(gridData, origin);
    m_isGridDataLoaded = true;
}

} // namespace Veltrix::Ads

#pragma once

#include "network/Promo/Grid/GridOrigin.h"

#include <boost/signals2/connection.hpp>
#include <nlohmann/json_fwd.hpp>

#include <memory>
#include <mutex>
#include <string_view>

namespace Veltrix::Gleamnet::Promo::Grid {
class GridManager;
}

namespace Veltrix::Ads {

// Base of ad components configured by the grid: the first grid document that arrives,
// cached or fresh, is handed to UpdateData once; a server's grid downloaded later only to
// CheckLaterGridData, since its cached copy configures the next start.
// Grid handlers run on the thread that raises the grid events; UpdateData is called
// under the component's lock.
class AdManagerBase {
public:
    static constexpr std::string_view Tag = "AdManagerBase";

    AdManagerBase() = default;
    virtual ~AdManagerBase() = default;
    AdManagerBase(const AdManagerBase&) = delete;
    AdManagerBase& operator=(const AdManagerBase&) = delete;

    std::shared_ptr<Gleamnet::Promo::Grid::GridManager> GridManager() const { return m_gridManager; }
    void SetGridManager(std::shared_ptr<Gleamnet::Promo::Grid::GridManager> gridManager) { m_gridManager = std::move(gridManager); }
    bool IsGridDataLoaded() const;

    // Listens to the grid manager's cached and fresh grid events, ahead of their other handlers.
    virtual void Init();
    void InitNewGridData(const nlohmann::json& gridData, Gleamnet::Promo::Grid::GridOrigin origin);

protected:
    // `origin` tells a server's grid, whose missing parts are warned of, from the packaged one.
    virtual void UpdateData(const nlohmann::json& gridData, Gleamnet::Promo::Grid::GridOrigin origin) = 0;
    // Says, as it arrives, what a server's grid downloaded after the first lacks; nothing
    // by default.
    virtual void CheckLaterGridData(const nlohmann::json& /*gridData*/) {}

private:
    mutable std::mutex m_lock;
    bool m_isGridDataLoaded = false;
    std::shared_ptr<Gleamnet::Promo::Grid::GridManager> m_gridManager;
    boost::signals2::scoped_connection m_cachedConnection;
    boost::signals2::scoped_connection m_freshConnection;
};

} // namespace Veltrix::Ads

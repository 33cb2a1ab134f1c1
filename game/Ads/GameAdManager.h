#pragma once

#include "ads/GameAdManagerBase.h"

#include <boost/signals2/connection.hpp>

#include <memory>
#include <string_view>
#include <vector>

namespace Veltrix::Gleamnet::Promo::Grid {
class GridManager;
}

namespace Veltrix::Mimblet::Ads {

// The game's ad manager. The main page makes one, stores it in
// GameAdManagerBase::SetInstance and drives it:
//
//     RegisterForGridEvents();
//     InitManager("ms-appx:///Assets/Ads/OfflineBanner.png", AllowAdBanners, AllowAdInterstitials);
//     OnWindowSizeChanged(width, height);       // BannerLayoutChanged follows
//     CleanupBanner();                          // when the page is left
//
// It asks for an interstitial when the info menu or the recorder's sharing list closes
// and at each screen transition, takes grid documents from the app context's grid
// manager, and leaves and enters the game screen around a shown interstitial. With ads
// off (a desktop) InitManager does nothing and the manager costs a few subscriptions.
// UI thread.
class GameAdManager final : public Veltrix::Ads::GameAdManagerBase {
public:
    // `gridManager` is the grid source; none takes the app context's.
    explicit GameAdManager(std::shared_ptr<Gleamnet::Promo::Grid::GridManager> gridManager = nullptr);
    ~GameAdManager() override;

protected:
    void RegisterGridEvents() override;
    void UnregisterGridEvents() override;
    void LeaveGameScreen(std::string_view callerId) override;
    void EnterGameScreen(std::string_view callerId) override;

private:
    void AppManager_TriggerInterstitial();
    std::shared_ptr<Gleamnet::Promo::Grid::GridManager> Grid() const;

    std::shared_ptr<Gleamnet::Promo::Grid::GridManager> m_gridManager;
    std::vector<boost::signals2::scoped_connection> m_triggers;
    boost::signals2::scoped_connection m_gridLoad;
    boost::signals2::scoped_connection m_freshGrid;
};

} // namespace Veltrix::Mimblet::Ads

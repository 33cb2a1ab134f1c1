/*
 * Declares a banner manager that keeps two providers apart: the banner on screen
 * (m_activeInstance) and the in-house provider being asked for an ad (m_tempInstance). Listeners
 * learn of new views and received ads through OnNewElement and OnAdReceived. They learn of state
 * changes, by property name, through PropertyChanged.
 */
#pragma once

#include "ads/BannerControl.h"
#include "ads/Banners/VxAdProvider.h"
#include "ads/Model/AdEventArgs.h"

#include <boost/signals2/connection.hpp>
#include <boost/signals2/signal.hpp>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Veltrix::Ads {

class AdManager;
class AdSettings;

// Shows the in-house banner alone: every RequestAd asks a fresh in-house provider; the
// one whose ad arrived stays on screen. Failures are logged and not retried.
// UI thread.
class InHouseBannerManager {
public:
    static constexpr std::string_view Tag = "InHouseBannerManager";
    static constexpr std::string_view DebugTag = "InHouBnMng";

    // The AdManager is held weakly, so this manager never keeps it alive and may find it already
    // gone.
    explicit InHouseBannerManager(std::weak_ptr<AdManager> adManager);
    ~InHouseBannerManager();

    void Initialize(const AdSettings& settings);
    void RequestAd(const std::string& adId = std::string(Banners::VxAdProvider::DefaultAdId));
    void DebugControl_OnTestingToggle(bool on);

    bool IsInitialized() const { return m_isInitialized; }
    bool TestMode() const { return m_testMode; }
    const std::shared_ptr<Banners::Banner>& ActiveInstance() const { return m_activeInstance; }
    BannerControl& GetBannerControl() { return m_bannerControl; }

    boost::signals2::signal<void(InHouseBannerManager&, const Model::AdNewElementArgs&)> OnNewElement;
    boost::signals2::signal<void(InHouseBannerManager&, const Model::AdEventArgs&)> OnAdReceived;
    boost::signals2::signal<void(std::string_view)> PropertyChanged;

private:
    void Banner_AdReceived(const Model::AdEventArgs& args);

    std::weak_ptr<AdManager> m_adManager;
    bool m_isInitialized = false;
    bool m_testMode = false;
    std::shared_ptr<Banners::Banner> m_activeInstance;
    std::shared_ptr<Banners::VxAdProvider> m_tempInstance;
    BannerControl m_bannerControl;
    // These are scoped connections: clearing the vector or destroying the manager disconnects
    // them, so no callback reaches a destroyed manager.
    std::vector<boost::signals2::scoped_connection> m_tempConnections;
};

} // namespace Veltrix::Ads

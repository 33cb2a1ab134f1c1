#pragma once

#include "ads/VideoClips/RewardedVideoAd.h"
#include "ads/VideoClips/VideoClip.h"

#include <boost/signals2/connection.hpp>

#include <functional>
#include <memory>
#include <string_view>
#include <vector>

namespace Veltrix::Ads::VideoClips {

// The clip provider of the rewarded-video network: asks the network client for the ad
// object of its app id and turns the client's reports into ready and end events.
// UI thread.
class VungleVideoClip final : public VideoClip {
public:
    static constexpr std::string_view Tag = "VungleVideoClip";
    static constexpr std::string_view Id = "VungleClips";
    // The network's fixed test app id, used in test mode.
    static constexpr std::string_view TestAppId = "a1b2c3d4e5f60718293a4b5c";

    // Returns the network client's ad object for an app id (never null).
    using AdFactory = std::function<std::shared_ptr<RewardedVideoAd>(const std::string& appId)>;

    explicit VungleVideoClip(AdFactory adFactory);

    std::string ProviderId() const override { return std::string(Id); }
    std::string IapId() const override { return std::string(Id); }
    void StartLoading() override;
    void PlayVideoClip() override;

    const std::shared_ptr<RewardedVideoAd>& Instance() const { return m_instance; }

private:
    void OnAdPlayableChanged(bool playable);
    void OnVideoView(const RewardedVideoAd::VideoViewArgs& args);
    static void OnDiagnostic(const RewardedVideoAd::DiagnosticArgs& args);

    AdFactory m_adFactory;
    std::shared_ptr<RewardedVideoAd> m_instance;
    std::vector<boost::signals2::scoped_connection> m_connections;
};

} // namespace Veltrix::Ads::VideoClips

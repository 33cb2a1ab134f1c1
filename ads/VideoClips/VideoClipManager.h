#pragma once

#include "ads/AdInfo.h"
#include "ads/AdManagerBase.h"
#include "ads/VideoClips/VideoClip.h"

#include <boost/signals2/connection.hpp>
#include <boost/signals2/signal.hpp>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Veltrix::Ads::VideoClips {

// Mediates between the app and the clip providers: the configured providers, filtered and
// ordered by the first grid's "adRewardsProviders", each with its reward amount; starts
// the first one and passes its ready and end reports on.
// Configuration and requests come from the UI thread; the grid handler runs on the grid
// manager's thread; the events are raised on the provider client's thread (the UI thread).
class VideoClipManager final : public AdManagerBase {
public:
    static constexpr std::string_view Tag = "VideoClipManager";

    using ProviderFactory = std::function<std::map<std::string, std::shared_ptr<VideoClip>>()>;

    // `providers` creates the providers the library knows, by provider id.
    explicit VideoClipManager(ProviderFactory providers);
    ~VideoClipManager() override;

    void Init() override;
    void SetProvidersData(const std::vector<AdInfo>& providers);
    void SetTestMode(bool testMode);
    void StartLoadingVideoClip();
    // Plays the active provider's clip; false (logged) when no provider was started, so
    // no end event will follow.
    bool PlayVideoClip();

    // The configured providers in order; nullopt while unset (for tests and diagnostics).
    std::optional<std::vector<std::shared_ptr<VideoClip>>> ProvidersList() const;
    std::shared_ptr<VideoClip> ActiveProvider() const;

    boost::signals2::signal<void(const std::string& amount)> OnVideoClipAvailable;
    boost::signals2::signal<void(const std::string& sender, std::int32_t amount)> OnVideoClipCompletion;

protected:
    void UpdateData(const nlohmann::json& gridData, Gleamnet::Promo::Grid::GridOrigin origin) override;
    void CheckLaterGridData(const nlohmann::json& gridData) override;

private:
    mutable std::mutex m_lock;
    ProviderFactory m_providerFactory;
    std::map<std::string, std::shared_ptr<VideoClip>> m_availableProviders;
    std::optional<std::vector<std::shared_ptr<VideoClip>>> m_providersList;
    std::shared_ptr<VideoClip> m_activeProvider;
    bool m_testMode = false;
    boost::signals2::scoped_connection m_readyConnection;
    boost::signals2::scoped_connection m_endConnection;
};

} // namespace Veltrix::Ads::VideoClips

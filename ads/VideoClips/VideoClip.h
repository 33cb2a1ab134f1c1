#pragma once

#include "network/Promo/Grid/GridOrigin.h"

#include <boost/signals2/signal.hpp>
#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>

namespace Veltrix::Ads::VideoClips {

// Base of the rewarded-clip providers: the reward amount read once from the grid's packs,
// the app id at the network, and the ready and end events.
// The configuration is set on the UI thread before the provider is started; the events
// are raised on the thread of the provider's client (the UI thread for ours).
class VideoClip {
public:
    static constexpr std::string_view Tag = "VideoClip";

    VideoClip() = default;
    virtual ~VideoClip() = default;
    VideoClip(const VideoClip&) = delete;
    VideoClip& operator=(const VideoClip&) = delete;

    virtual std::string ProviderId() const = 0;
    // The id of the grid pack that holds the reward.
    virtual std::string IapId() const = 0;
    virtual void StartLoading() = 0;
    virtual void PlayVideoClip() = 0;

    // Reads the amount from the first grid given; later calls do nothing. Without a positive
    // amount the provider is disabled, and a server's grid (`origin`) is warned of.
    void Init(const nlohmann::json& gridData, Gleamnet::Promo::Grid::GridOrigin origin);

    // Says what a server's grid that arrives after Init lacks for this clip's reward: the
    // grid changes nothing in this run, but its cached copy sets the next start's reward.
    // Nothing when the reward is there. Any thread.
    void CheckLaterGridData(const nlohmann::json& gridData) const;

    void SendVideoClipReadyEvent(const std::string& amount);
    // Raises the end event with Amount() when completed, 0 otherwise.
    void SendVideoClipEndEvent(bool completed);

    // The reward of the pack whose "id" equals IapId ignoring case: -1 for no array or a
    // pack without "items" or without an integer "amount", 0 for no such pack. "items" may
    // be one item object or a list of items; of a list, the item named `foodItemName` is
    // taken, else the first.
    std::int32_t GetAmountFromIapPacksArray(const nlohmann::json* packs) const;

    // The reward for one watched clip: written by Init (the grid's thread), read by the
    // events (the client's thread), so only under the lock. Any thread.
    std::int32_t Amount() const;

    bool IsTestMode = false;
    std::string AppId;
    bool IsDisabled = false;

    boost::signals2::signal<void(const std::string& amount)> OnVideoClipReady;
    boost::signals2::signal<void(const std::string& sender, std::int32_t amount)> OnVideoClipEnd;

    // The item name of the currency clips reward, for packs that list several items.
    static constexpr std::string_view FoodItemName = "food";

private:
    void SetAmountFromGridData(const nlohmann::json& gridData, Gleamnet::Promo::Grid::GridOrigin origin);

    mutable std::mutex m_lock;
    bool m_initialized = false;
    std::int32_t m_amount = 0;   // guarded by m_lock
};

} // namespace Veltrix::Ads::VideoClips

#pragma once

#include <boost/signals2/signal.hpp>

#include <cstdint>
#include <optional>
#include <string>

namespace Veltrix::Ads::VideoClips {

// What a rewarded clip needs of its network client: one ad object per app id that loads
// and reloads clips by itself, says whether one is playable, plays it, and reports.
// Events are raised on the UI thread, in this order for one play: AdStart, VideoView,
// AdEnd. A play that cannot start still raises VideoView with completed = false.
class RewardedVideoAd {
public:
    struct PlayConfig {
        bool Incentivized = false;
        std::string UserId;
    };
    struct VideoViewArgs {
        std::string Id;
        double WatchedSeconds = 0;
        double LengthSeconds = 0;
        bool Completed = false;
    };
    struct DiagnosticArgs {
        std::string Type;
        std::string Message;
        std::optional<std::string> Error;
    };

    virtual ~RewardedVideoAd() = default;

    virtual bool IsAdPlayable() const = 0;
    // Starts the play; the outcome comes through the events. UI thread.
    virtual void PlayAd(const PlayConfig& config) = 0;

    boost::signals2::signal<void(bool playable)> AdPlayableChanged;
    boost::signals2::signal<void(const std::string& id)> OnAdStart;
    boost::signals2::signal<void(const std::string& id, bool callToActionClicked)> OnAdEnd;
    boost::signals2::signal<void(const VideoViewArgs&)> OnVideoView;
    boost::signals2::signal<void(const DiagnosticArgs&)> Diagnostic;
};

} // namespace Veltrix::Ads::VideoClips

#pragma once

#include "ads/VideoClips/RewardedVideoAd.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace Veltrix::Ads::VideoClips {

// Our rewarded-clip client: asks the clip server (the service setting "VideoClipUrl",
// empty by default: then no clip is ever offered) for a clip for its app id, keeps the
// clip's file in the local folder's "Clips" folder (a clip already there is not loaded
// again), reports it playable and plays it in the installed player. After each play it
// asks for the next clip.
//
// Events on the UI thread. A play that cannot start (no player, no file) still raises
// OnVideoView with Completed = false. Create with Create. UI thread.
class VideoClipClient final : public RewardedVideoAd, public std::enable_shared_from_this<VideoClipClient> {
public:
    static constexpr std::string_view Tag = "VideoClipClient";
    static constexpr std::string_view BaseUrlKey = "VideoClipUrl";
    static constexpr std::string_view FolderName = "Clips";
    static constexpr std::size_t MaxClipBytes = 32 * 1024 * 1024;

    // Plays a clip file; calls `ended` once with the seconds watched, the clip's length
    // and whether it was watched to the end (also when it fails to play).
    using Ended = std::function<void(double watchedSeconds, double lengthSeconds, bool completed)>;
    using Player = std::function<void(const std::filesystem::path& file, Ended ended)>;

    // A client for `appId` that starts loading at once.
    static std::shared_ptr<VideoClipClient> Create(std::string appId, Player player);

    VideoClipClient(std::string appId, Player player);

    bool IsAdPlayable() const override { return m_playable; }
    void PlayAd(const PlayConfig& config) override;

    // The request address for the app id; empty when no server is configured.
    std::string RequestUrl() const;

private:
    struct Loaded;
    void Load();
    void OnLoaded(const Loaded& loaded);
    void Report(std::string type, std::string message, bool error);
    // A pool thread.
    static Loaded Fetch(const std::string& requestUrl);

    std::string m_appId;
    Player m_player;
    bool m_playable = false;
    bool m_playing = false;
    std::uint64_t m_plays = 0;   // numbers each play, so a stale end report is told apart
    std::string m_clipId;
    std::filesystem::path m_file;
};

} // namespace Veltrix::Ads::VideoClips

#pragma once

#include "ads/VideoClips/RewardedVideoAd.h"
#include "runtime/clock/RetryBackoff.h"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace Veltrix::Ads::VideoClips {

class ClipFolder;
class VideoClipReply;

// Our rewarded-clip client: asks the clip server (the service setting "VideoClipUrl",
// empty by default, and refused unless an http or https address: then no clip is ever
// offered) for a clip for its app id, keeps the clip's file in the local folder's "Clips"
// folder (ClipFolder: a clip already there is not loaded again; a newly stored clip
// replaces the clip files before it, and only those; none is kept or offered while
// "Clips" is a link), checks that the file is a video, reports it playable and plays it
// in the installed player. After each play it asks for the next clip; a load that fails
// is tried again after a delay that doubles with each failure in a row (RetryDelay up to
// MaxRetryDelay). The first failure of such a run is one warning that names the clip and
// what is wrong with it (information when the server only has no clip to offer, or
// "Clips" is a link); the later ones are debug lines.
//
// Events on the UI thread. A play that cannot start (no player, no file) or that the
// player has not started within StartTimeout still raises OnVideoView with Completed =
// false, so whoever waits for the end is never left waiting. Create with Create. UI thread.
class VideoClipClient final : public RewardedVideoAd, public std::enable_shared_from_this<VideoClipClient> {
public:
    static constexpr std::string_view Tag = "VideoClipClient";
    static constexpr std::string_view BaseUrlKey = "VideoClipUrl";
    static constexpr std::size_t MaxClipBytes = 32 * 1024 * 1024;
    static constexpr std::chrono::seconds StartTimeout{15};
    static constexpr std::chrono::seconds RetryDelay{30};
    static constexpr std::chrono::seconds MaxRetryDelay{30 * 60};

    // Plays a clip file; calls `started` once the picture is playing and `ended` once with
    // the seconds watched, the clip's length and whether it was watched to the end (also
    // when it fails to play or is closed). Reports after the first `ended` are ignored.
    using Started = std::function<void()>;
    using Ended = std::function<void(double watchedSeconds, double lengthSeconds, bool completed)>;
    using Player = std::function<void(const std::filesystem::path& file, Started started, Ended ended)>;

    // A client for `appId` that starts loading at once.
    static std::shared_ptr<VideoClipClient> Create(std::string appId, Player player);

    VideoClipClient(std::string appId, Player player);

    bool IsAdPlayable() const override { return m_playable; }
    void PlayAd(const PlayConfig& config) override;

    // The request address for the app id; empty when no server is configured, and when its
    // address is no http or https address (one warning says so).
    std::string RequestUrl() const;

private:
    struct Loaded;
    void Load();
    void OnLoaded(const Loaded& loaded);
    void OnLoadFailed(const Loaded& loaded);
    void OnStarted(std::uint64_t play);
    void EndPlay(std::uint64_t play, double watchedSeconds, double lengthSeconds, bool completed);
    void Report(std::string type, std::string message, bool error);
    // Runs `action` on the UI thread when the clock reaches `delay` from now, while the
    // client lives.
    void After(std::chrono::milliseconds delay, std::function<void(VideoClipClient&)> action);
    // A pool thread.
    static Loaded Fetch(const std::string& requestUrl);
    static Loaded LinkedFolder(const ClipFolder& folder);
    static Loaded FetchClip(VideoClipReply clip, const ClipFolder& folder);
    // Empty when stored, else what went wrong.
    static std::string StoreClip(const std::filesystem::path& file, const std::string& bytes);

    std::string m_appId;
    Player m_player;
    bool m_playable = false;
    bool m_loading = false;
    bool m_playing = false;
    bool m_started = false;
    std::uint64_t m_plays = 0;   // numbers each play, so a stale report is told apart
    Runtime::RetryBackoff m_retry{RetryDelay, MaxRetryDelay};
    std::string m_clipId;
    std::string m_playingId;
    std::filesystem::path m_file;
};

} // namespace Veltrix::Ads::VideoClips

#include "ads/VideoClips/VideoClipClient.h"

#include "ads/Network/HttpDownload.h"
#include "ads/VideoClips/ClipFolder.h"
#include "ads/VideoClips/VideoClipReply.h"
#include "platform/Core/ServiceSettings.h"
#include "platform/Utils/FileUtils.h"
#include "platform/WinUtils/Log/Logger.h"
#include "platform/WinUtils/Web/RequestFailure.h"
#include "platform/WinUtils/Web/RestCall.h"
#include "platform/WinUtils/Web/Url.h"
#include "runtime/clock/Clock.h"
#include "runtime/media/VideoFileProbe.h"
#include "runtime/threading/ThreadPool.h"
#include "runtime/threading/UiThread.h"

#include <optional>
#include <system_error>
#include <utility>

namespace Veltrix::Ads::VideoClips {

using WinUtils::Log::Logger;

namespace {

constexpr std::string_view UserAgent = "Mimblet-VideoClipClient/1";

} // namespace

struct VideoClipClient::Loaded {
    std::optional<VideoClipReply> Clip;
    std::filesystem::path File;
    // Without a clip: the short reason (the diagnostic report's), what went wrong in words
    // for the log, naming the clip and its address, and whether that is only no clip to
    // offer (the server has none, or the clips folder is a link, which keeps none): no fault.
    std::string Error;
    std::string Detail;
    bool NoClip = false;
    // How the log says it: a request the app's quit ended is information, a fault of ours
    // an error.
    Logger::LogLevel Level = Logger::LogLevel::WARN;
};

std::shared_ptr<VideoClipClient> VideoClipClient::Create(std::string appId, Player player)
{
    auto client = std::make_shared<VideoClipClient>(std::move(appId), std::move(player));
    client->Load();
    return client;
}

VideoClipClient::VideoClipClient(std::string appId, Player player) : m_appId(std::move(appId)), m_player(std::move(player)) {}

std::string VideoClipClient::RequestUrl() const
{
    const std::string base = Core::ServiceSettings::Get(BaseUrlKey);
    if (base.empty())
        return {};
    // Clips come only from the web: an address of another scheme is refused here, before
    // any request, rather than by the HTTP client in its own words.
    if (!WinUtils::Web::Url::IsWebPageAddress(base)) {
        Logger::WarnT(Tag, "The clip server's address ({0}) is no http or https address ({1}): no clip is offered", BaseUrlKey,
                      WinUtils::Web::RequestFailure::Excerpt(WinUtils::Web::Url::WithoutUserInfo(base)));
        return {};
    }
    try {
        WinUtils::Web::Url url(base + "/v1/clip");
        url.SetParameter("app", m_appId);
        return url.GetUri();
    } catch (const std::exception& e) {
        Logger::WarnT(Tag, e, "The clip server address is not an absolute address");
        return {};
    }
}

void VideoClipClient::Load()
{
    if (m_loading)
        return;
    const std::string requestUrl = RequestUrl();
    if (requestUrl.empty()) {
        Report("config", "No usable clip server is configured", false);
        return;
    }
    m_loading = true;
    Runtime::ThreadPool::Post([weak = weak_from_this(), requestUrl] {
        auto loaded = Fetch(requestUrl);
        Runtime::PostToUiThread([weak, loaded = std::move(loaded)] {
            if (const auto self = weak.lock())
                self->OnLoaded(loaded);
        });
    });
}

// A pool thread.
VideoClipClient::Loaded VideoClipClient::Fetch(const std::string& requestUrl)
{
    // Checked before any request: without a folder of the app's no clip can be kept.
    const ClipFolder folder;
    if (!folder.IsOwn())
        return LinkedFolder(folder);
    const auto reply = WinUtils::Web::RestCall::GetString(WinUtils::Web::Url(requestUrl), UserAgent, VideoClipReply::MaxReplyBytes);
    const std::string what = "The clip request to " + WinUtils::Web::Url::WithoutUserInfo(requestUrl);
    if (reply.Exception || reply.StatusCode != 200) {
        auto failure = WinUtils::Web::RequestFailure::Describe(what, reply);
        return {.Error = "The clip request failed", .Detail = std::move(failure.Text), .Level = failure.Level};
    }
    std::string problem;
    auto clip = VideoClipReply::Parse(reply.ResponseData.value_or(std::string()), &problem);
    if (!clip && problem.empty())
        return {.Error = "The clip server offers no clip", .Detail = "The clip server offers no clip", .NoClip = true};
    if (!clip)
        return {.Error = "The clip server's reply cannot be used", .Detail = what + " got a reply that cannot be used: " + problem};
    // Clip ids name the cached file: only plain names are accepted.
    if (!ClipFolder::IsClipId(clip->Id))
        return {.Error = "The clip id is not a plain name", .Detail = "The clip server named a clip whose id is not a plain name"};
    return FetchClip(std::move(*clip), folder);
}

// A pool thread. A clips folder that is a link leads to a folder the app did not make (the
// user's, or back into the local folder): a clip stored there could take the place of a
// file of the same name, and its clean-up remove others, so none is kept or offered.
VideoClipClient::Loaded VideoClipClient::LinkedFolder(const ClipFolder& folder)
{
    std::error_code error;
    const auto target = std::filesystem::weakly_canonical(folder.Path(), error);
    return {.Error = "The clips folder is a link",
            .Detail = "The clips folder " + folder.Path().string() + " is a link, to " + target.string()
                      + ": no clip is kept there, so none is offered",
            .NoClip = true};
}

// A pool thread. The clip from the cache, else downloaded, stored and checked.
VideoClipClient::Loaded VideoClipClient::FetchClip(VideoClipReply clip, const ClipFolder& folder)
{
    const auto file = folder.FileOf(clip.Id);
    std::error_code error;
    if (std::filesystem::is_regular_file(file, error)) {
        if (Runtime::Media::VideoFileProbe::IsVideo(file))
            return {.Clip = std::move(clip), .File = file};
        // Spoilt, or kept from before downloads were checked: loaded again (and replaced
        // then, where it cannot be removed; the folder is the app's).
        folder.RemoveClip(clip.Id);
    }
    const std::string named = "The clip " + clip.Id + " from " + WinUtils::Web::Url::WithoutUserInfo(clip.VideoUrl);
    const auto download = Network::DownloadBytes(clip.VideoUrl, UserAgent, MaxClipBytes);
    if (download.TooLarge)
        return {.Error = "The clip is too large", .Detail = named + " is larger than " + std::to_string(MaxClipBytes) + " bytes"};
    if (!download.Bytes) {
        const std::string what = "The download of clip " + clip.Id + " from " + WinUtils::Web::Url::WithoutUserInfo(clip.VideoUrl);
        auto failure = WinUtils::Web::RequestFailure::Describe(what, *download.Failure);
        return {.Error = "The clip download failed", .Detail = std::move(failure.Text), .Level = failure.Level};
    }
    if (download.Bytes->empty())
        return {.Error = "The clip download failed", .Detail = named + " is empty"};
    if (const std::string failure = StoreClip(file, *download.Bytes); !failure.empty())
        return {.Error = "The clip could not be stored", .Detail = named + " could not be stored: " + failure};
    // Written whole, then checked: a file that is no video is removed at once, and the
    // cache check above refuses one a crash left.
    if (const auto problem = Runtime::Media::VideoFileProbe::Problem(file)) {
        folder.RemoveClip(clip.Id);
        return {.Error = "The clip is not a video", .Detail = named + " is not a video: " + *problem};
    }
    // Only the clip on offer is kept: the folder would otherwise grow with every clip the
    // server hands out.
    folder.RemoveOtherClips(clip.Id);
    return {.Clip = std::move(clip), .File = file};
}

// A pool thread. Written whole: a crash leaves no torn file.
std::string VideoClipClient::StoreClip(const std::filesystem::path& file, const std::string& bytes)
{
    try {
        std::filesystem::create_directories(file.parent_path());
        Veltrix::Utils::FileUtils::ReplaceFileContents(file, bytes);
    } catch (const std::exception& e) {
        return e.what();
    }
    return {};
}

void VideoClipClient::OnLoaded(const Loaded& loaded)
{
    m_loading = false;
    if (!loaded.Clip) {
        OnLoadFailed(loaded);
        return;
    }
    m_retry.Succeeded();
    Logger::InfoT(Tag, "Clip {0} is ready", loaded.Clip->Id);
    m_clipId = loaded.Clip->Id;
    m_file = loaded.File;
    m_playable = true;
    AdPlayableChanged(true);
}

void VideoClipClient::OnLoadFailed(const Loaded& loaded)
{
    using Level = Logger::LogLevel;
    // A load the app's quit (or a cancellation) ended is no failure of the server's: said,
    // neither reported nor tried again.
    if (loaded.Level == Level::INFO && !loaded.NoClip) {
        Logger::InfoT(Tag, loaded.Detail);
        return;
    }
    Report("load", loaded.Error, true);
    const auto delay = m_retry.Failed();
    // Said once for a run of failed loads; the retries that follow are debug lines.
    const Level level = m_retry.Failures() > 1 ? Level::DEBUG : loaded.NoClip ? Level::INFO : loaded.Level;
    Logger::Log(level, Tag, loaded.Detail);
    After(delay, [](VideoClipClient& self) {
        if (!self.m_playable && !self.m_playing)
            self.Load();
    });
}

void VideoClipClient::PlayAd(const PlayConfig&)
{
    if (!m_playable || m_playing || !m_player) {
        Report("play", "The clip cannot be played", true);
        OnVideoView({.Id = m_clipId, .WatchedSeconds = 0, .LengthSeconds = 0, .Completed = false});
        return;
    }
    m_playing = true;
    m_started = false;
    m_playable = false;
    m_playingId = m_clipId;
    const std::uint64_t play = ++m_plays;
    AdPlayableChanged(false);
    After(StartTimeout, [play](VideoClipClient& self) {
        if (self.m_playing && self.m_plays == play && !self.m_started) {
            self.Report("play", "The clip did not start in time", true);
            self.EndPlay(play, 0, 0, false);
        }
    });
    const auto weak = weak_from_this();
    m_player(
        m_file,
        [weak, play] {
            if (const auto self = weak.lock())
                self->OnStarted(play);
        },
        [weak, play](double watched, double length, bool completed) {
            if (const auto self = weak.lock())
                self->EndPlay(play, watched, length, completed);
        });
}

void VideoClipClient::OnStarted(std::uint64_t play)
{
    if (!m_playing || m_plays != play || m_started)
        return;
    m_started = true;
    OnAdStart(m_playingId);
}

void VideoClipClient::EndPlay(std::uint64_t play, double watchedSeconds, double lengthSeconds, bool completed)
{
    // Only the first end of the current play counts: a late one would end the next play.
    if (!m_playing || m_plays != play)
        return;
    m_playing = false;
    OnVideoView({.Id = m_playingId, .WatchedSeconds = watchedSeconds, .LengthSeconds = lengthSeconds, .Completed = completed});
    OnAdEnd(m_playingId, false);
    Load();
}

void VideoClipClient::After(std::chrono::milliseconds delay, std::function<void(VideoClipClient&)> action)
{
    // The callback runs on the clock's thread.
    Runtime::Clock::Current()->ScheduleAfter(delay, [weak = weak_from_this(), action = std::move(action)] {
        Runtime::PostToUiThread([weak, action] {
            if (const auto self = weak.lock())
                action(*self);
        });
    });
}

void VideoClipClient::Report(std::string type, std::string message, bool error)
{
    Logger::DebugT(Tag, "{0}: {1}", type, message);
    Diagnostic({.Type = std::move(type), .Message = message, .Error = error ? std::optional<std::string>(message) : std::nullopt});
}

} // namespace Veltrix::Ads::VideoClips

#include "ads/VideoClips/VideoClipClient.h"

#include "ads/Network/HttpDownload.h"
#include "ads/VideoClips/VideoClipReply.h"
#include "platform/Core/ServiceSettings.h"
#include "platform/Utils/FileUtils.h"
#include "platform/WinUtils/Log/Logger.h"
#include "platform/WinUtils/Web/RestCall.h"
#include "platform/WinUtils/Web/Url.h"
#include "runtime/clock/Clock.h"
#include "runtime/media/VideoFileProbe.h"
#include "runtime/storage/StorageRoots.h"
#include "runtime/threading/ThreadPool.h"
#include "runtime/threading/UiThread.h"

#include <algorithm>
#include <optional>
#include <system_error>
#include <utility>

namespace Veltrix::Ads::VideoClips {

using WinUtils::Log::Logger;

namespace {

constexpr std::string_view UserAgent = "Mimblet-VideoClipClient/1";

// Clip ids name the cached file: only plain names are accepted.
bool IsPlainName(const std::string& id)
{
    return !id.empty() && id.size() <= 64 && std::all_of(id.begin(), id.end(), [](unsigned char c) {
               return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
           });
}

} // namespace

struct VideoClipClient::Loaded {
    std::optional<VideoClipReply> Clip;
    std::filesystem::path File;
    std::string Error;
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
        Report("config", "No clip server is configured", false);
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
    const auto reply = WinUtils::Web::RestCall::GetString(WinUtils::Web::Url(requestUrl), UserAgent, VideoClipReply::MaxReplyBytes);
    if (reply.Exception || reply.StatusCode != 200)
        return {std::nullopt, {}, "The clip request failed"};
    auto clip = VideoClipReply::Parse(reply.ResponseData.value_or(std::string()));
    if (!clip)
        return {std::nullopt, {}, "The clip server offers no clip"};
    if (!IsPlainName(clip->Id))
        return {std::nullopt, {}, "The clip id is not a plain name"};
    const auto folder = Runtime::StorageRoots::LocalFolder() / FolderName;
    const auto file = folder / (clip->Id + ".mp4");
    std::error_code error;
    if (std::filesystem::is_regular_file(file, error)) {
        if (Runtime::Media::VideoFileProbe::IsVideo(file))
            return {std::move(clip), file, {}};
        // Spoilt, or kept from before downloads were checked: loaded again.
        std::filesystem::remove(file, error);
    }
    const auto download = Network::DownloadBytes(clip->VideoUrl, UserAgent, MaxClipBytes);
    if (!download.Bytes || download.Bytes->empty())
        return {std::nullopt, {}, download.TooLarge ? "The clip is too large" : "The clip download failed"};
    std::string failure;
    if (!StoreClip(folder, clip->Id, *download.Bytes, failure))
        return {std::nullopt, {}, failure};
    return {std::move(clip), file, {}};
}

// A pool thread. Written whole (a crash leaves no torn file), then checked: a file that is
// no video is removed at once, and the cache check above refuses one a crash left.
bool VideoClipClient::StoreClip(const std::filesystem::path& folder, const std::string& id, const std::string& bytes,
                                std::string& failure)
{
    const auto file = folder / (id + ".mp4");
    try {
        std::filesystem::create_directories(folder);
        Veltrix::Utils::FileUtils::ReplaceFileContents(file, bytes);
    } catch (const std::exception& e) {
        Logger::WarnT(Tag, e, "The clip could not be stored");
        failure = "The clip could not be stored";
        return false;
    }
    std::error_code error;
    if (!Runtime::Media::VideoFileProbe::IsVideo(file)) {
        std::filesystem::remove(file, error);
        failure = "The clip is not a video";
        return false;
    }
    RemoveOtherClips(folder, file.filename().string());
    return true;
}

// A pool thread. Only the clip on offer is kept: the folder would otherwise grow with
// every clip the server hands out.
void VideoClipClient::RemoveOtherClips(const std::filesystem::path& folder, const std::string& kept)
{
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        std::error_code ignored;
        if (entry.path().filename() != kept && entry.is_regular_file(ignored))
            std::filesystem::remove(entry.path(), ignored);
    }
}

void VideoClipClient::OnLoaded(const Loaded& loaded)
{
    m_loading = false;
    if (!loaded.Clip) {
        Report("load", loaded.Error, true);
        ScheduleRetry();
        return;
    }
    m_nextRetryDelay = RetryDelay;
    Logger::InfoT(Tag, "Clip {0} is ready", loaded.Clip->Id);
    m_clipId = loaded.Clip->Id;
    m_file = loaded.File;
    m_playable = true;
    AdPlayableChanged(true);
}

void VideoClipClient::ScheduleRetry()
{
    const auto delay = m_nextRetryDelay;
    m_nextRetryDelay = std::min<std::chrono::seconds>(delay * 2, MaxRetryDelay);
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

void VideoClipClient::After(std::chrono::seconds delay, std::function<void(VideoClipClient&)> action)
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

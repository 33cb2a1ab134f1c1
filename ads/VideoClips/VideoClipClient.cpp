#include "ads/VideoClips/VideoClipClient.h"

#include "ads/Network/HttpDownload.h"
#include "ads/VideoClips/VideoClipReply.h"
#include "platform/Core/ServiceSettings.h"
#include "platform/WinUtils/Log/Logger.h"
#include "platform/WinUtils/Web/RestCall.h"
#include "platform/WinUtils/Web/Url.h"
#include "runtime/storage/StorageRoots.h"
#include "runtime/threading/ThreadPool.h"
#include "runtime/threading/UiThread.h"

#include <algorithm>
#include <fstream>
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
    const std::string requestUrl = RequestUrl();
    if (requestUrl.empty()) {
        Report("config", "No clip server is configured", false);
        return;
    }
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
    if (std::filesystem::is_regular_file(file, error))
        return {std::move(clip), file, {}};
    const auto download = Network::DownloadBytes(clip->VideoUrl, UserAgent, MaxClipBytes);
    if (!download.Bytes || download.Bytes->empty())
        return {std::nullopt, {}, download.TooLarge ? "The clip is too large" : "The clip download failed"};
    std::filesystem::create_directories(folder, error);
    // Written under a temporary name, so a half-written file is never taken for the clip.
    const auto partial = folder / (clip->Id + ".part");
    {
        std::ofstream out(partial, std::ios::binary | std::ios::trunc);
        out.write(download.Bytes->data(), static_cast<std::streamsize>(download.Bytes->size()));
        out.close();
        if (out)
            std::filesystem::rename(partial, file, error);
        else
            error = std::make_error_code(std::errc::io_error);
    }
    if (error) {
        // A half-written file would otherwise stay in the folder for good.
        std::filesystem::remove(partial, error);
        return {std::nullopt, {}, "The clip could not be stored"};
    }
    return {std::move(clip), file, {}};
}

void VideoClipClient::OnLoaded(const Loaded& loaded)
{
    if (!loaded.Clip) {
        Report("load", loaded.Error, true);
        return;
    }
    m_clipId = loaded.Clip->Id;
    m_file = loaded.File;
    m_playable = true;
    AdPlayableChanged(true);
}

void VideoClipClient::PlayAd(const PlayConfig&)
{
    const std::string id = m_clipId;
    if (!m_playable || m_playing || !m_player) {
        Report("play", "The clip cannot be played", true);
        OnVideoView({.Id = id, .WatchedSeconds = 0, .LengthSeconds = 0, .Completed = false});
        return;
    }
    m_playing = true;
    m_playable = false;
    const std::uint64_t play = ++m_plays;
    AdPlayableChanged(false);
    OnAdStart(id);
    m_player(m_file, [weak = weak_from_this(), id, play](double watched, double length, bool completed) {
        const auto self = weak.lock();
        // Only the first report of the current play counts: a late one would end the next play.
        if (!self || !self->m_playing || self->m_plays != play)
            return;
        self->m_playing = false;
        self->OnVideoView({.Id = id, .WatchedSeconds = watched, .LengthSeconds = length, .Completed = completed});
        self->OnAdEnd(id, false);
        self->Load();
    });
}

void VideoClipClient::Report(std::string type, std::string message, bool error)
{
    Logger::DebugT(Tag, "{0}: {1}", type, message);
    Diagnostic({.Type = std::move(type), .Message = message, .Error = error ? std::optional<std::string>(message) : std::nullopt});
}

} // namespace Veltrix::Ads::VideoClips

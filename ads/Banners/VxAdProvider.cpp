/*
 * Fetches the in-house ad in two pool steps: first the JSON reply, then the image it names. Each
 * request and each Clean raise a generation counter. A step that resumes with an old generation,
 * or after its provider is gone, stops without reporting, so only the latest request reports or
 * touches the view. A served code gives NoAd; request, status, parse and address failures give
 * AdError; AdRecieved follows only once the image file is written and shown.
 */
#include "ads/Banners/VxAdProvider.h"

#include "ads/Banners/BannerView.h"
#include "ads/Banners/VxImageAd.h"
#include "ads/Network/HttpDownload.h"
#include "network/Data/AppData.h"
#include "platform/Utils/FileUtils.h"
#include "platform/WinUtils/DeviceManager.h"
#include "platform/WinUtils/Launcher.h"
#include "platform/WinUtils/Log/Logger.h"
#include "platform/WinUtils/Web/RestCall.h"
#include "platform/WinUtils/Web/Url.h"
#include "runtime/storage/StorageRoots.h"
#include "runtime/tasks/RunOnPool.h"
#include "runtime/tasks/TaskPolicies.h"
#include "runtime/threading/UiThread.h"

#include <QImage>
#include <QQuickItem>
#include <QString>

namespace Veltrix::Ads::Banners {

using WinUtils::Log::Logger;
namespace Web = WinUtils::Web;

namespace {

std::string PlatformName(WinUtils::Device::WinType type)
{
    return type == WinUtils::Device::WinType::WindowsPhone ? "WindowsPhone" : "Windows";
}

} // namespace

VxAdProvider::VxAdProvider() = default;

VxAdProvider::~VxAdProvider() = default;

std::string VxAdProvider::ServerBaseUrl() const
{
    if (!m_appData)
        return {};
    // The development setting wins over the fallback setting when both are on.
    if (m_isDevServerMode.Value())
        return m_appData->DevelopmentServerUrl();
    if (m_isFallbackServerActive.Value())
        return m_appData->ServerFallbackUrl();
    return m_appData->ServerUrl();
}

std::shared_ptr<QQuickItem> VxAdProvider::RequestNewElement()
{
    return RequestNewElement(std::string(DefaultAdId));
}

std::shared_ptr<QQuickItem> VxAdProvider::RequestNewElement(const std::string& adId)
{
    // The empty view is returned at once and the coroutine sets its source later; Forget lets the
    // coroutine run on without the caller awaiting it.
    m_bannerImg = BannerView::Create({}, TapHandler());
    Runtime::Forget(RequestAd(adId));
    return m_bannerImg;
}

QCoro::Task<> VxAdProvider::RequestAd(std::string adId)
{
    // Pre-increment makes the first request generation 1 and makes every earlier request still in
    // flight out of date.
    const std::uint64_t generation = ++m_generation;
    const std::weak_ptr<Model::IProvider> weak = weak_from_this();
    const auto device = WinUtils::DeviceManager::Current();
    const std::string userAgent = m_appData ? m_appData->UserAgent() : std::string();
    std::string requestUrl;
    try {
        Web::Url url(std::string(REQUEST_AD), {{"serverUrl", ServerBaseUrl()}});
        const auto screen = device->PhysicalScreenResolution();
        url.SetParameter("uid", device->UID())
            .SetParameter("puzzleId", adId)
            .SetParameter("appid", m_appData ? m_appData->ApplicationId() : std::string())
            .SetParameter("cc", device->TwoLetterRegion())
            .SetParameter("lc", device->TwoLetterLanguage())
            .SetParameter("v", m_appData ? m_appData->ApplicationVersion() : std::string())
            .SetParameter("width", screen.Width)
            .SetParameter("height", screen.Height)
            .SetParameter("cm", false)
            .SetParameter("platform", PlatformName(device->OSType()))
            .SetParameter("w", "320")
            .SetParameter("h", "50");
        requestUrl = url.GetUri();
    } catch (const std::exception& e) {
        // No server base (a plain install): the request cannot be made. The failure is
        // reported after the caller has taken the view, as a failed download would be:
        // the rotation must not hear of it inside its own request.
        Logger::DebugT(Tag, e, "JSON download request failed");
        // The posted report checks the generation again, so a request replaced before the post
        // runs reports nothing.
        Runtime::PostToUiThread([weak, generation, message = std::string("JSON download request failed: ") + e.what()] {
            const auto self = std::static_pointer_cast<VxAdProvider>(weak.lock());
            if (self && generation == self->m_generation)
                self->OnAdError(message);
        });
        co_return;
    }
    // The URL and user agent are captured by value because the lambda runs on the pool;
    // MaxReplyBytes is passed as the reply cap.
    auto fetchReply = [requestUrl, userAgent] { return Web::RestCall::GetString(Web::Url(requestUrl), userAgent, MaxReplyBytes); };
    const Web::RestResponse reply = co_await Runtime::RunOnPool(std::move(fetchReply));
    // If the provider is gone or a newer request or Clean has run, the reply is dropped without a
    // report.
    if (!weak.lock() || generation != m_generation)
        co_return;
    if (reply.Exception || reply.StatusCode != 200) {
        // A reply with no status code is reported as "status 0".
        const std::string error = reply.Exception ? reply.ExceptionText() : "status " + std::to_string(reply.StatusCode.value_or(0));
        Logger::DebugT(Tag, "JSON download request failed: {0}", error);
        OnAdError("JSON download request failed: " + error);
        co_return;
    }
    Logger::DebugT(Tag, "JSON downloaded.");
    const VxImageAd ad(reply.ResponseData.value_or(std::string()));
    // This is checked before ParseError because the no-ad case also sets the parse error message.
    if (ad.ParseErrorMessage() == VxImageAd::NoAdMessage) {
        Logger::DebugT(Tag, "No ad");
        OnNoAd();
        co_return;
    }
    if (ad.ParseError()) {
        Logger::DebugT(Tag, "JSON parse error: {0}", ad.ParseErrorMessage());
        OnAdError("JSON parse error: " + ad.ParseErrorMessage());
        co_return;
    }
    if (!Web::Url::IsWebPageAddress(ad.ImageUrlString())) {
        OnAdError("JSON parse error: the image address is not an http(s) address");
        co_return;
    }
    // The action address is stored before the image download, so a tap during the download already
    // opens it.
    m_actionUrl = ad.ActionUrlString();
    auto fetchImage = [imageUrl = ad.ImageUrlString(), userAgent] {
        return Network::DownloadBytes(imageUrl, userAgent, MaxImageBytes).Bytes.value_or(std::string());
    };
    const std::string bytes = co_await Runtime::RunOnPool(std::move(fetchImage));
    if (!weak.lock() || generation != m_generation)
        co_return;
    // A missing image is left to the rotation's load time-out.
    QImage image;
    // An empty download or bytes that do not decode as an image end the request without any
    // report.
    if (bytes.empty() || !image.loadFromData(reinterpret_cast<const uchar*>(bytes.data()), static_cast<int>(bytes.size())))
        co_return;
    try {
        // Every ad is written to the same file name, which is why banner views read the file
        // uncached.
        const auto file = Runtime::StorageRoots::TemporaryFolder() / ImageFileName;
        std::filesystem::create_directories(file.parent_path());
        Utils::FileUtils::ReplaceFileContents(file, bytes);
        BannerView::SetSource(m_bannerImg.get(), QUrl::fromLocalFile(QString::fromStdString(file.string())));
    } catch (const std::exception& e) {
        Logger::WarnT(Tag, e, "Keeping the in-house banner image");
        co_return;
    }
    OnAdRecieved();
}

void VxAdProvider::Engage()
{
    if (Web::Url::IsWebPageAddress(m_actionUrl))
        WinUtils::Launcher::LaunchUri(m_actionUrl);
    OnAdEngaged();
}

void VxAdProvider::Clean()
{
    // Raising the generation makes any request in flight stop at its next check.
    ++m_generation;
    m_bannerImg.reset();
    m_actionUrl.clear();
    SetInitialized(false);
}

} // namespace Veltrix::Ads::Banners

/*
 * Serves the packaged offline image. A request marks the provider in use, builds a view from the
 * configured or default path, and posts the received report to the UI thread. Clean marks the
 * provider unused, so a report still waiting in the queue is dropped.
 */
#include "ads/Banners/OfflineBanner.h"

#include "ads/Banners/BannerView.h"
#include "platform/Utils/FileUtils.h"
#include "runtime/threading/UiThread.h"

#include <QQuickItem>
#include <QString>

namespace Veltrix::Ads::Banners {

std::shared_ptr<QQuickItem> OfflineBanner::RequestNewElement()
{
    SetInitialized(true);
    QUrl source;
    try {
        source = BannerView::FileUrl(EffectivePath());
    } catch (const std::exception& e) {
        WriteLog(std::string("The offline image path is refused: ") + e.what());
    }
    auto view = BannerView::Create(source, TapHandler());
    // The image is ready as soon as the view exists: report it once the caller has
    // taken the view.
    Runtime::PostToUiThread([weak = weak_from_this()] {
        if (const auto self = std::static_pointer_cast<OfflineBanner>(weak.lock()); self && self->Initialized())
            self->OnAdRecieved();
    });
    return view;
}

void OfflineBanner::Clean()
{
    SetInitialized(false);
}

std::optional<std::string> OfflineBanner::OfflineBannerPath() const
{
    std::lock_guard lock(m_configMutex);
    return m_offlineBannerPath;
}

void OfflineBanner::SetOfflineBannerPath(std::optional<std::string> value)
{
    std::lock_guard lock(m_configMutex);
    m_offlineBannerPath = std::move(value);
}

std::string OfflineBanner::EffectivePath() const
{
    const auto path = OfflineBannerPath();
    // A path that is unset and a path that is empty both fall back to the default.
    return path && !path->empty() ? *path : std::string(OFFLINE_BANNER_DEFAULT_PATH);
}

} // namespace Veltrix::Ads::Banners

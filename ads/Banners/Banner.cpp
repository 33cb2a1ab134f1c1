/*
 * Turns each provider outcome into its signal, with the provider's name as the event argument, and
 * guards the ad-label flag with the configuration mutex. It also builds the tap callback that
 * banner views run.
 */
#include "ads/Banners/Banner.h"

#include "platform/WinUtils/Log/Logger.h"

namespace Veltrix::Ads::Banners {

using WinUtils::Log::Logger;

std::shared_ptr<QQuickItem> Banner::RequestNewElement(const std::string&)
{
    // Unless a subclass overrides this, asking for a particular ad id gives no view.
    return nullptr;
}

bool Banner::AdLabel() const
{
    std::lock_guard lock(m_configMutex);
    return m_adLabel;
}

void Banner::SetAdLabel(bool value)
{
    std::lock_guard lock(m_configMutex);
    m_adLabel = value;
}

void Banner::OnAdRecieved()
{
    AdReceived(Model::AdEventArgs{Name()});
}

void Banner::OnNoAd()
{
    NoAd(Model::AdEventArgs{Name()});
}

std::function<void()> Banner::TapHandler()
{
    // The callback keeps only a weak reference, so a view that outlives its provider does nothing
    // when tapped; a provider that is not in use ignores taps too.
    return [weak = weak_from_this()] {
        const auto self = std::static_pointer_cast<Banner>(weak.lock());
        if (self && self->Initialized())
            self->Engage();
    };
}

void Banner::OnAdEngaged()
{
    AdEngaged(Model::AdEventArgs{Name()});
}

void Banner::OnAdError(const std::string& errorMessage)
{
    AdError(Model::AdErrorEventArgs{{Name()}, errorMessage});
}

void Banner::WriteLog(std::string_view message) const
{
    Logger::DebugT(Tag, "{0}: {1}", Name(), message);
}

} // namespace Veltrix::Ads::Banners

/*
 * Holds the behaviour shared by the interstitial providers. Clean clears the initialized and ready
 * flags, and the ready flag sits under the configuration mutex. The protected helpers let
 * subclasses raise each event stamped with the provider's name.
 */
#include "ads/Interstitials/Interstitial.h"

#include "platform/WinUtils/Log/Logger.h"

namespace Veltrix::Ads::Interstitials {

using WinUtils::Log::Logger;

void Interstitial::Clean()
{
    WriteLog("Cleaning " + Name() + " interstitial instance");
    // Only the flags are reset; subscribers to the provider's signals stay connected.
    SetInitialized(false);
    SetInterstitialReady(false);
}

bool Interstitial::InterstitialReady() const
{
    // This is the same mutex that guards IProvider's configuration, so a completion on another
    // thread may set the flag.
    std::lock_guard lock(m_configMutex);
    return m_interstitialReady;
}

void Interstitial::SetInterstitialReady(bool value)
{
    std::lock_guard lock(m_configMutex);
    m_interstitialReady = value;
}

void Interstitial::OnAdRecieved()
{
    Logger::DebugT(Tag, "{0}: OnAdRecieved event called", Name());
    AdReceived(Model::AdEventArgs{Name()});
}

void Interstitial::OnAdEngaged()
{
    Logger::DebugT(Tag, "{0}: OnAdEngaged event called", Name());
    AdEngaged(Model::AdEventArgs{Name()});
}

void Interstitial::OnAdClosed()
{
    Logger::DebugT(Tag, "{0}: OnAdClosed event called", Name());
    AdClosed(Model::AdEventArgs{Name()});
}

void Interstitial::OnAdError(const std::string& errorMessage)
{
    Logger::DebugT(Tag, "{0}: OnAdError event called", Name());
    AdError(Model::AdErrorEventArgs{{Name()}, errorMessage});
}

void Interstitial::WriteLog(std::string_view message) const
{
    Logger::DebugT(Tag, "{0}: {1}", Name(), message);
}

} // namespace Veltrix::Ads::Interstitials

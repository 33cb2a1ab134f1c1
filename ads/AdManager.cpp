/*
 * Loads the ad settings through m_loader, initialises whichever banner, in-house banner and
 * interstitial managers exist, applies the grid's region as their ad label, stores the last
 * interstitial time on a pool thread, and echoes debug messages to the log and an optional debug
 * control. Each coroutine takes a weak_ptr before its first co_await and locks it afterwards, so
 * it touches no member once the object is gone; this needs the object to be owned by a shared_ptr,
 * or weak_from_this is empty and the coroutine ends after the await.
 */
#include "ads/AdManager.h"

#include "ads/BannerManager.h"
#include "ads/DebugControl.h"
#include "ads/InHouseBannerManager.h"
#include "ads/InterstitialManager.h"
#include "platform/WinUtils/Log/Logger.h"
#include "runtime/tasks/RunOnPool.h"
#include "runtime/threading/UiThread.h"

#include <QPointer>

#include <nlohmann/json.hpp>

namespace Veltrix::Ads {

using WinUtils::Log::Logger;

AdManager::AdManager(std::shared_ptr<WinUtils::IStorageManager> storage) : m_loader(std::move(storage)) {}

AdManager::~AdManager() = default;

QCoro::Task<> AdManager::InitializeAdManagers()
{
    // m_initializing is set before the first co_await, so a second call made while the settings
    // load returns at once.
    if (m_isInitialized || m_initializing)
        co_return;
    m_initializing = true;
    const std::weak_ptr<AdManager> weak = weak_from_this();
    std::shared_ptr<AdSettings> settings;
    try {
        settings = co_await m_loader.LoadLocalSettings();
    } catch (const std::exception& e) {
        Logger::ErrorT(Tag, e, "Loading the ad settings");
    }
    const auto self = weak.lock();
    if (!self)
        co_return;
    // Cleared before the null check: a load that threw or found nothing leaves m_isInitialized
    // false, so a later call can try again.
    m_initializing = false;
    if (!settings) {
        Logger::InfoT(Tag, "No ad settings: the ad managers stay uninitialized");
        co_return;
    }
    if (m_bannerManager)
        m_bannerManager->Initialize(*settings);
    if (m_inHouseBannerManager)
        m_inHouseBannerManager->Initialize(*settings);
    if (m_interstitialManager) {
        m_interstitialManager->Initialize(*settings);
        m_interstitialManager->SetInterstitialsEnabled(true);
    }
    m_isInitialized = true;
    // Raised only on success; the no-settings path raises nothing.
    OnAdManagersInitialized(*this, true);
}

QCoro::Task<> AdManager::NewGridDataReceived(std::shared_ptr<const nlohmann::json> gridData)
{
    const std::weak_ptr<AdManager> weak = weak_from_this();
    std::shared_ptr<AdSettings> settings;
    try {
        settings = co_await m_loader.GetSettingsFromJson(std::move(gridData));
    } catch (const std::exception& e) {
        Logger::ErrorT(Tag, e, "Storing the grid's ad settings");
    }
    const auto self = weak.lock();
    if (!self || !settings)
        co_return;
    // A missing country code becomes an empty label.
    const std::string region = settings->ClientCountryCode.value_or(std::string());
    DebugControlLog(Tag, "Region set from grid: " + region, DebugColor::Blue);
    if (m_bannerManager)
        m_bannerManager->GetBannerControl().SetAdLabel(region);
    if (m_inHouseBannerManager)
        m_inHouseBannerManager->GetBannerControl().SetAdLabel(region);
}

QCoro::Task<> AdManager::SavePreviousInterstitialShown(Runtime::Clock::WallTimePoint time)
{
    DebugControlLog(Tag, "Saving interstitial show time.", DebugColor::Yellow);
    const std::int64_t ticks = AdSettings::LocalTicks(time);
    // The job holds its own copy of the loader and the ticks, so the pool thread reads no member
    // of this object.
    auto job = [loader = m_loader, ticks] {
        loader.Update([ticks](AdSettings& settings) { settings.PreviousInterstitialTicks = ticks; });
    };
    try {
        co_await Runtime::RunOnPool(std::move(job));
    } catch (const std::exception& e) {
        Logger::ErrorT(Tag, e, "Storing the interstitial time");
    }
}

void AdManager::DebugControlLog(std::string_view tag, std::string_view message, DebugColor color)
{
    Logger::DebugT(tag, "{0}", message);
    if (!m_debugControl)
        return;
    // QPointer turns null if the control is destroyed before the UI thread runs this; the views
    // are copied into strings because they may dangle by then.
    Runtime::CallOnUiThread([control = QPointer<DebugControl>(m_debugControl.get()), tag = std::string(tag),
                             message = std::string(message), color] {
        if (control)
            control->Log(tag, message, DebugControl::ColorOf(color));
    });
}

void AdManager::DebugControlLog(const std::weak_ptr<AdManager>& owner, std::string_view tag, std::string_view message,
                                DebugColor color)
{
    // When the owner is gone, the message still reaches the log but not the debug control.
    if (const auto self = owner.lock())
        self->DebugControlLog(tag, message, color);
    else
        Logger::DebugT(tag, "{0}", message);
}

} // namespace Veltrix::Ads

/*
 * Drives one in-house banner provider at a time. Each RequestAd builds a fresh provider, wires its
 * events, asks it for a view and hands that view to the banner control. A received ad makes that
 * provider the active one when none is active or its type differs. Progress goes to the ads debug
 * panel in colour and to the log.
 */
#include "ads/InHouseBannerManager.h"

#include "ads/AdManager.h"
#include "ads/AdSettings.h"
#include "platform/WinUtils/Log/Logger.h"

namespace Veltrix::Ads {

using WinUtils::Log::Logger;
using Color = AdManager::DebugColor;

InHouseBannerManager::InHouseBannerManager(std::weak_ptr<AdManager> adManager)
    : m_adManager(std::move(adManager)), m_bannerControl(m_adManager)
{
}

InHouseBannerManager::~InHouseBannerManager() = default;

void InHouseBannerManager::Initialize(const AdSettings& settings)
{
    // A second call only logs, so the ad label is set from the client country once.
    if (m_isInitialized) {
        Logger::DebugT(Tag, "Already initialized");
        return;
    }
    AdManager::DebugControlLog(m_adManager, DebugTag, "Initializing InHouseBannerManager", Color::Yellow);
    m_bannerControl.SetAdLabelFromSettings(settings.ClientCountryCode, DebugTag);
    m_isInitialized = true;
}

void InHouseBannerManager::RequestAd(const std::string& adId)
{
    // Destroying the old scoped connections disconnects the previous temporary provider, so only
    // the newest request's events reach this manager.
    m_tempConnections.clear();
    m_tempInstance = std::make_shared<Banners::VxAdProvider>();
    if (const auto owner = m_adManager.lock())
        m_tempInstance->SetAppData(owner->AppData());
    const std::string name = m_tempInstance->Name();
    AdManager::DebugControlLog(m_adManager, DebugTag, name + ": Requesting new ad.");
    m_tempConnections.emplace_back(m_tempInstance->AdReceived.connect([this](const auto& args) { Banner_AdReceived(args); }));
    m_tempConnections.emplace_back(m_tempInstance->AdError.connect([this](const Model::AdErrorEventArgs& args) {
        AdManager::DebugControlLog(m_adManager, DebugTag, args.AdProviderName + ": Error: " + args.ErrorMessage, Color::Red);
        Logger::DebugT(Tag, "{0} Error: {1}", args.AdProviderName, args.ErrorMessage);
    }));
    m_tempConnections.emplace_back(m_tempInstance->NoAd.connect([this](const Model::AdEventArgs& args) {
        AdManager::DebugControlLog(m_adManager, DebugTag, args.AdProviderName + ": No ad.", Color::Red);
        Logger::DebugT(Tag, "No ad for: {0}", args.AdProviderName);
    }));
    auto view = m_tempInstance->RequestNewElement(adId);
    // Marked initialized only after the view has been requested.
    m_tempInstance->SetInitialized(true);
    const Model::AdNewElementArgs args{{name}, std::move(view)};
    m_bannerControl.BannerManager_OnNewElement(args.UIElement);
    Logger::DebugT(Tag, "Requesting new element: {0}", name);
    OnNewElement(*this, args);
}

void InHouseBannerManager::Banner_AdReceived(const Model::AdEventArgs& args)
{
    AdManager::DebugControlLog(m_adManager, DebugTag, args.AdProviderName + ": Ad received.", Color::Green);
    // A same-type ad keeps the existing active instance, and that instance is the one checked
    // below for offline display.
    if (!m_activeInstance || m_activeInstance->Type() != m_tempInstance->Type()) {
        if (m_activeInstance)
            m_activeInstance->Clean();
        m_activeInstance = m_tempInstance;
        PropertyChanged("ActiveInstanceName");
    }
    m_bannerControl.BannerManager_OnAdReceived();
    Logger::DebugT(Tag, "Ad recieved for: {0}", args.AdProviderName);
    OnAdReceived(*this, args);
    // Runs after the OnAdReceived listeners, so they see the control before its offline flag is
    // updated.
    m_bannerControl.SetOfflineBannerDisplayed(m_activeInstance->Type() == Banners::BannerType::OfflineBanner);
}

void InHouseBannerManager::DebugControl_OnTestingToggle(bool on)
{
    AdManager::DebugControlLog(m_adManager, DebugTag, std::string("Testing mode: ") + (on ? "ON." : "OFF."));
    // Only logs and stores the flag.
    m_testMode = on;
}

} // namespace Veltrix::Ads

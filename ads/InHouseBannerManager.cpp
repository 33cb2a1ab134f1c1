#include "ads/InHouseBannerManager.h"

#include "ads/AdManager.h"
#include "ads/AdSettings.h"
#include "platform/WinUtils/DeviceManager.h"
#include "platform/WinUtils/Log/Logger.h"

namespace Veltrix::Ads {

using WinUtils::Log::Logger;
using Color = AdManager::DebugColor;

InHouseBannerManager::InHouseBannerManager(std::weak_ptr<AdManager> adManager)
    : m_adManager(std::move(adManager)), m_bannerControl(m_adManager)
{
}

InHouseBannerManager::~InHouseBannerManager() = default;

void InHouseBannerManager::DebugLog(std::string_view message, int color)
{
    if (const auto owner = m_adManager.lock())
        owner->DebugControlLog(DebugTag, message, static_cast<Color>(color));
    else
        Logger::DebugT(DebugTag, "{0}", message);
}

void InHouseBannerManager::Initialize(const AdSettings& settings)
{
    if (m_isInitialized) {
        Logger::DebugT(Tag, "Already initialized");
        return;
    }
    DebugLog("Initializing InHouseBannerManager", static_cast<int>(Color::Yellow));
    const std::string country = settings.ClientCountryCode.value_or(std::string());
    if (country.empty()) {
        const std::string region = WinUtils::DeviceManager::Current()->TwoLetterRegion();
        DebugLog("Region set from device: " + region, static_cast<int>(Color::Blue));
        m_bannerControl.SetAdLabel(region);
    } else {
        DebugLog("Region set from settings: " + country, static_cast<int>(Color::Blue));
        m_bannerControl.SetAdLabel(country);
    }
    m_isInitialized = true;
}

void InHouseBannerManager::RequestAd(const std::string& adId)
{
    m_tempConnections.clear();
    m_tempInstance = std::make_shared<Banners::VxAdProvider>();
    if (const auto owner = m_adManager.lock())
        m_tempInstance->SetAppData(owner->AppData());
    const std::string name = m_tempInstance->Name();
    DebugLog(name + ": Requesting new ad.");
    m_tempConnections.emplace_back(m_tempInstance->AdReceived.connect([this](const auto& args) { Banner_AdReceived(args); }));
    m_tempConnections.emplace_back(m_tempInstance->AdError.connect([this](const Model::AdErrorEventArgs& args) {
        DebugLog(args.AdProviderName + ": Error: " + args.ErrorMessage, static_cast<int>(Color::Red));
        Logger::DebugT(Tag, "{0} Error: {1}", args.AdProviderName, args.ErrorMessage);
    }));
    m_tempConnections.emplace_back(m_tempInstance->NoAd.connect([this](const Model::AdEventArgs& args) {
        DebugLog(args.AdProviderName + ": No ad.", static_cast<int>(Color::Red));
        Logger::DebugT(Tag, "No ad for: {0}", args.AdProviderName);
    }));
    auto view = m_tempInstance->RequestNewElement(adId);
    m_tempInstance->SetInitialized(true);
    const Model::AdNewElementArgs args{{name}, std::move(view)};
    m_bannerControl.BannerManager_OnNewElement(args.UIElement);
    Logger::DebugT(Tag, "Requesting new element: {0}", name);
    OnNewElement(*this, args);
}

void InHouseBannerManager::Banner_AdReceived(const Model::AdEventArgs& args)
{
    DebugLog(args.AdProviderName + ": Ad received.", static_cast<int>(Color::Green));
    if (!m_activeInstance || m_activeInstance->Type() != m_tempInstance->Type()) {
        if (m_activeInstance)
            m_activeInstance->Clean();
        m_activeInstance = m_tempInstance;
        PropertyChanged("ActiveInstanceName");
    }
    m_bannerControl.BannerManager_OnAdReceived();
    Logger::DebugT(Tag, "Ad recieved for: {0}", args.AdProviderName);
    OnAdReceived(*this, args);
    m_bannerControl.SetOfflineBannerDisplayed(m_activeInstance->Type() == Banners::BannerType::OfflineBanner);
}

void InHouseBannerManager::DebugControl_OnTestingToggle(bool on)
{
    DebugLog(std::string("Testing mode: ") + (on ? "ON." : "OFF."));
    m_testMode = on;
}

} // namespace Veltrix::Ads

/*
 * Drives the ad network client as an interstitial. Initialize drops any earlier client, builds a
 * new one from the parsed ids and wires its load, error, click and close events to the base class,
 * then starts loading. ShowInterstitial adds a back-key handler for as long as the ad is shown;
 * the close handler and OnBackPressed remove it.
 */
#include "ads/Interstitials/Smaato.h"

#include "ads/Network/AdNetworkClient.h"
#include "ads/NetworkIds.h"
#include "platform/Navigation/NavigationManager.h"
#include "runtime/Format.h"
#include "runtime/threading/UiThread.h"

namespace Veltrix::Ads::Interstitials {

Smaato::Smaato() = default;

Smaato::~Smaato() = default;

void Smaato::Initialize()
{
    // Disconnecting first means a second Initialize never leaves the old client's events
    // connected.
    Disconnect();
    m_interstitialAd = std::make_shared<Network::AdNetworkClient>();
    const NetworkIds ids = NetworkIds::Parse(AppId(), SecondaryId(), ShowTestAds(), Name());
    if (ids.TestIds) {
        m_interstitialAd->SetShowErrors(true);
        WriteLog(Name() + " - in test mode");
    }
    m_interstitialAd->SetPublisherId(ids.PublisherId);
    m_interstitialAd->SetAdSpaceId(ids.AdSpaceId);
    m_interstitialAd->SetLocationUse(false);
    m_interstitialAd->SetStrictFormat(true);
    m_clientConnections.emplace_back(m_interstitialAd->NewAd.connect([this](const Network::AdNetworkAd&) {
        // The ready flag is set before OnAdRecieved, so AdReceived listeners already see
        // InterstitialReady as true.
        SetInterstitialReady(true);
        OnAdRecieved();
    }));
    m_clientConnections.emplace_back(m_interstitialAd->Error.connect([this](const std::string& code, const std::string& description) {
        OnAdError(Runtime::Format("Failed to load {0} interstitial ad: Code={1}, Description={2}", Name(), code, description));
    }));
    m_clientConnections.emplace_back(m_interstitialAd->Click.connect([this] { OnAdEngaged(); }));
    m_clientConnections.emplace_back(m_interstitialAd->Closed.connect([this] {
        m_backConnection.disconnect();
        SetInterstitialReady(false);
        OnAdClosed();
    }));
    SetInitialized(true);
    m_interstitialAd->LoadInterstitial();
}

void Smaato::ShowInterstitial()
{
    // Nothing is shown before Initialize or after cleaning.
    if (!Initialized() || !m_interstitialAd)
        return;
    m_backConnection = Veltrix::Navigation::NavigationManager::BackPressed.connect([this](bool& cancel) { OnBackPressed(cancel); });
    m_interstitialAd->ShowInterstitial();
}

void Smaato::OnBackPressed(bool& cancel)
{
    // The handler disconnects itself first, so one back press closes the ad only once.
    m_backConnection.disconnect();
    cancel = true;
    if (m_interstitialAd)
        m_interstitialAd->CloseInterstitial();
}

void Smaato::Clean()
{
    Disconnect();
    Interstitial::Clean();
}

void Smaato::Disconnect()
{
    m_backConnection.disconnect();
    m_clientConnections.clear();
    // A shown ad leaves the screen with its provider (its close reaches nobody now).
    if (m_interstitialAd && m_interstitialAd->InterstitialShown())
        m_interstitialAd->CloseInterstitial();
    // Cleaning may run inside one of the client's own events: release it afterwards.
    if (m_interstitialAd)
        Runtime::PostToUiThread([client = std::move(m_interstitialAd)] {});
}

} // namespace Veltrix::Ads::Interstitials

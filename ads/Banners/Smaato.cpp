/*
 * Drives one ad network client at a time. Each request drops the previous client, configures a new
 * one from the parsed ids, and connects to its new-ad and error events. A new ad's image file,
 * read from the client's image folder, becomes the view's source and is reported as received.
 * Clean and Disconnect cut those connections and release the client later on the UI thread.
 */
#include "ads/Banners/Smaato.h"

#include "ads/Banners/BannerView.h"
#include "ads/Network/AdNetworkClient.h"
#include "ads/NetworkIds.h"
#include "platform/WinUtils/Launcher.h"
#include "platform/WinUtils/Web/Url.h"
#include "runtime/threading/UiThread.h"

#include <QImageReader>
#include <QQuickItem>
#include <QString>

namespace Veltrix::Ads::Banners {

Smaato::Smaato() = default;

Smaato::~Smaato() = default;

std::shared_ptr<QQuickItem> Smaato::RequestNewElement()
{
    // The old connections are dropped first, so a late event from the previous client never
    // reaches this banner.
    Disconnect();
    m_somaAd = std::make_shared<Network::AdNetworkClient>();
    const NetworkIds ids = NetworkIds::Parse(AppId(), SecondaryId(), ShowTestAds(), Name());
    m_somaAd->SetPublisherId(ids.PublisherId);
    m_somaAd->SetAdSpaceId(ids.AdSpaceId);
    m_somaAd->SetCoppa(Coppa());
    m_somaAd->SetRefreshIntervalMs(ClientRefreshIntervalMs);
    m_somaAd->SetLocationUse(false);
    m_bannerImg = BannerView::Create({}, TapHandler());
    m_connections.emplace_back(m_somaAd->NewAd.connect([this](const Network::AdNetworkAd& ad) { OnNewAd(ad); }));
    m_connections.emplace_back(m_somaAd->Error.connect([this](const std::string& code, const std::string& text) { OnClientError(code, text); }));
    m_somaAd->RequestBanner();
    return m_bannerImg;
}

void Smaato::OnNewAd(const Network::AdNetworkAd& ad)
{
    if (!m_somaAd) {
        OnAdError("Not initialized");
        return;
    }
    // Only image ads are shown; any other ad type is reported as no ad.
    if (ad.AdType != "IMG") {
        OnNoAd();
        return;
    }
    // An ad without a click address keeps the previous one, which Engage then opens.
    if (!ad.ClickUrl.empty())
        m_somaAdUri = ad.ClickUrl;
    const auto file = Network::AdNetworkClient::ImageFolder() / ad.ImageFileName;
    QImageReader reader(QString::fromStdString(file.string()));
    // An empty file name or a file the reader cannot read is reported as an error before the view
    // is changed.
    if (ad.ImageFileName.empty() || !reader.canRead()) {
        OnAdError("Failed loading banner image from isolated storage");
        return;
    }
    BannerView::SetSource(m_bannerImg.get(), QUrl::fromLocalFile(QString::fromStdString(file.string())));
    OnAdRecieved();
}

void Smaato::OnClientError(const std::string& code, const std::string& description)
{
    if (!m_somaAd)
        return;
    if (code == Network::AdNetworkClient::NoAdCode)
        OnNoAd();
    else
        OnAdError(code + ":" + description);
}

void Smaato::Engage()
{
    if (WinUtils::Web::Url::IsWebPageAddress(m_somaAdUri))
        WinUtils::Launcher::LaunchUri(m_somaAdUri);
    OnAdEngaged();
}

void Smaato::Clean()
{
    if (m_somaAd)
        WriteLog("Cleaning banner instance");
    Disconnect();
    m_bannerImg.reset();
    SetInitialized(false);
}

void Smaato::Disconnect()
{
    m_connections.clear();
    // Cleaning may run inside one of the client's own events: release it afterwards.
    if (m_somaAd)
        Runtime::PostToUiThread([client = std::move(m_somaAd)] {});
}

} // namespace Veltrix::Ads::Banners

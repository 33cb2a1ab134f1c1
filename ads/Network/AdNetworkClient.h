#pragma once

#include "ads/Network/AdNetworkAd.h"
#include "ads/Network/IInterstitialPresenter.h"

#include <boost/signals2/signal.hpp>

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace Veltrix::Ads::Network {

// The client of the banner and interstitial ad network. It asks the network's server
// for one ad at a time, downloads the ad's image into the local folder's "SOMA" folder
// and reports the result; interstitials are shown by the app's presenter.
//
// Protocol (JSON over HTTP GET, the server's base address the service setting
// "AdNetworkUrl", empty by default):
//   <base>/v1/banner?pub=<publisher id>&adspace=<ad-space id>&coppa=<bool>&format=<IMG or all>
//   <base>/v1/interstitial?pub=...&adspace=...&format=...
// The reply is {"type": "IMG", "image": "<http(s) address>", "click": "<http(s) address>"}
// or {"error": {"code": "<code>", "description": "<text>"}}; code "42" means the
// network has no ad to offer.
//
// With no base address nothing is sent and every request ends in Error. Events are
// raised on the UI thread; a destroyed client raises none. Create with std::make_shared.
// UI thread.
class AdNetworkClient : public std::enable_shared_from_this<AdNetworkClient> {
public:
    static constexpr std::string_view Tag = "AdNetworkClient";
    static constexpr std::string_view BaseUrlKey = "AdNetworkUrl";
    static constexpr std::string_view ImageFolderName = "SOMA";
    static constexpr std::string_view NoAdCode = "42";
    // Codes of failures on our side.
    static constexpr std::string_view NotConfiguredCode = "-1";
    static constexpr std::string_view RequestFailedCode = "-2";
    static constexpr std::string_view BadReplyCode = "-3";
    static constexpr std::string_view ImageFailedCode = "-4";
    static constexpr std::size_t MaxReplyBytes = 64 * 1024;
    static constexpr std::size_t MaxImageBytes = 4 * 1024 * 1024;

    AdNetworkClient();
    ~AdNetworkClient();
    AdNetworkClient(const AdNetworkClient&) = delete;
    AdNetworkClient& operator=(const AdNetworkClient&) = delete;

    void SetPublisherId(std::int64_t id) { m_publisherId = id; }
    void SetAdSpaceId(std::int64_t id) { m_adSpaceId = id; }
    void SetCoppa(bool value) { m_coppa = value; }
    // The server decides how often banners change; kept for the request.
    void SetRefreshIntervalMs(std::int32_t value) { m_refreshIntervalMs = value; }
    // Location is never sent; the setting is accepted for the callers.
    void SetLocationUse(bool value) { m_locationUse = value; }
    // Only image ads (format=IMG) when set.
    void SetStrictFormat(bool value) { m_strictFormat = value; }
    // Errors are logged at warning level when set, at debug level otherwise.
    void SetShowErrors(bool value) { m_showErrors = value; }

    // Asks for a banner: NewAd or Error follows. A newer request supersedes an older
    // one still under way.
    void RequestBanner();
    // Loads an interstitial: NewAd or Error follows.
    void LoadInterstitial();
    // Shows the loaded interstitial through the presenter. Closed follows every ending,
    // a failed show included, and is never raised inside this call.
    void ShowInterstitial();
    // Closes a shown interstitial (Closed follows).
    void CloseInterstitial();
    bool InterstitialShown() const { return m_shown; }

    // The folder the images go to.
    static std::filesystem::path ImageFolder();
    // The presenter of interstitials (the app's overlay); none by default.
    static void SetInterstitialPresenter(std::shared_ptr<IInterstitialPresenter> presenter);
    static std::shared_ptr<IInterstitialPresenter> InterstitialPresenter();

    boost::signals2::signal<void(const AdNetworkAd&)> NewAd;
    boost::signals2::signal<void(const std::string& code, const std::string& description)> Error;
    boost::signals2::signal<void()> Click;
    boost::signals2::signal<void()> Closed;

    // What a request ended in: an ad, or an error code and its description.
    struct Outcome {
        std::optional<AdNetworkAd> Ad;
        std::string Code;
        std::string Description;
    };
    // Reads the server's reply text. An image ad comes back without its file name and
    // with the image's address in Description, for the download. Never throws; any
    // thread.
    static Outcome ParseReply(const std::string& text);

private:
    void Request(std::string_view kind);
    // On a pool thread.
    static Outcome Fetch(const std::string& requestUrl);
    static Outcome DownloadImage(AdNetworkAd ad, const std::string& imageUrl);
    void Deliver(std::uint64_t generation, const Outcome& outcome);
    void RaiseClosedLater();
    void OnPresenterClicked();
    void OnPresenterClosed(std::uint64_t showId);

    std::int64_t m_publisherId = 0;
    std::int64_t m_adSpaceId = 0;
    bool m_coppa = false;
    std::int32_t m_refreshIntervalMs = 0;
    bool m_locationUse = false;
    bool m_strictFormat = false;
    bool m_showErrors = false;
    std::uint64_t m_generation = 0;
    std::optional<AdNetworkAd> m_loaded;
    bool m_shown = false;
    // Inside the presenter's Show.
    bool m_presenting = false;
    std::uint64_t m_showId = 0;
};

} // namespace Veltrix::Ads::Network

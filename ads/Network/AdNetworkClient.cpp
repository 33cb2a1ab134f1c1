/*
 * Asks the ad network for one ad at a time. Request builds the address on the UI thread. Fetch
 * runs on a pool thread, reading the reply and storing the image of an image ad, and Deliver
 * raises NewAd or Error back on the UI thread. A generation counter drops outcomes of requests a
 * newer one replaced, and weak pointers drop those of a destroyed client. Interstitials are shown
 * through one presenter shared by all clients behind a mutex. The show id and the m_shown and
 * m_presenting flags give one Closed per show, never raised inside ShowInterstitial.
 */
#include "ads/Network/AdNetworkClient.h"

#include "ads/Network/HttpDownload.h"
#include "platform/Core/ServiceSettings.h"
#include "platform/Utils/FileUtils.h"
#include "platform/WinUtils/Launcher.h"
#include "platform/WinUtils/Log/Logger.h"
#include "platform/WinUtils/Web/RequestFailure.h"
#include "platform/WinUtils/Web/RestCall.h"
#include "platform/WinUtils/Web/Url.h"
#include "runtime/storage/StorageAddress.h"
#include "runtime/storage/StorageRoots.h"
#include "runtime/threading/ThreadPool.h"
#include "runtime/threading/UiThread.h"

#include <QUrl>
#include <nlohmann/json.hpp>

namespace Veltrix::Ads::Network {

namespace fs = std::filesystem;
using WinUtils::Log::Logger;

namespace {

// Sent with both the ad request and the image download.
constexpr std::string_view UserAgent = "Mimblet-AdNetworkClient/1";

std::mutex& PresenterMutex()
{
    // A function-local static, created on first use and shared by every client.
    static std::mutex mutex;
    return mutex;
}

std::shared_ptr<IInterstitialPresenter>& PresenterSlot()
{
    static std::shared_ptr<IInterstitialPresenter> presenter;
    return presenter;
}

std::shared_ptr<IInterstitialPresenter> Presenter()
{
    // Returns a copy under the lock, so the caller keeps the presenter alive even if another
    // thread replaces it meanwhile.
    std::lock_guard lock(PresenterMutex());
    return PresenterSlot();
}

// The image's file name: the last segment of the address's path, which must be a plain
// file name (no "..", nothing that leaves the folder).
std::optional<std::string> ImageBaseName(const std::string& address)
{
    const QString path = QUrl(QString::fromStdString(address)).path(QUrl::FullyDecoded);
    const std::string name = path.mid(path.lastIndexOf('/') + 1).toStdString();
    try {
        Runtime::StorageAddress::CheckName(name);
    } catch (const std::exception&) {
        return std::nullopt;
    }
    return name;
}

// Integer codes are turned into text, so {"code": 42} reads as "42"; missing members and other
// kinds of value give an empty string.
std::string TextMember(const nlohmann::json& object, const char* key)
{
    const auto found = object.find(key);
    if (found == object.end())
        return {};
    if (found->is_string())
        return found->get<std::string>();
    if (found->is_number_integer())
        return std::to_string(found->get<std::int64_t>());
    return {};
}

} // namespace

AdNetworkClient::AdNetworkClient() = default;

AdNetworkClient::~AdNetworkClient()
{
    // Closes the overlay only while this client's show is on, because the presenter is shared with
    // other clients.
    if (m_shown) {
        if (const auto presenter = Presenter())
            presenter->Close();
    }
}

fs::path AdNetworkClient::ImageFolder()
{
    return Runtime::StorageRoots::LocalFolder() / ImageFolderName;
}

std::shared_ptr<IInterstitialPresenter> AdNetworkClient::InterstitialPresenter()
{
    return Presenter();
}

void AdNetworkClient::SetInterstitialPresenter(std::shared_ptr<IInterstitialPresenter> presenter)
{
    std::lock_guard lock(PresenterMutex());
    PresenterSlot() = std::move(presenter);
}

void AdNetworkClient::RequestBanner()
{
    Request("banner");
}

void AdNetworkClient::LoadInterstitial()
{
    // Drops the previous interstitial so a show cannot pick up an old ad while the new one loads.
    m_loaded.reset();
    Request("interstitial");
}

void AdNetworkClient::Request(std::string_view kind)
{
    // Each request takes a new number. Example: with requests 1 and 2 under way, m_generation is
    // 2, and Deliver drops the outcome that carries 1.
    const std::uint64_t generation = ++m_generation;
    const std::string base = Core::ServiceSettings::Get(BaseUrlKey);
    std::string requestUrl;
    if (!base.empty()) {
        WinUtils::Web::Url url(base + "/v1/" + std::string(kind));
        url.SetParameter("pub", m_publisherId)
            .SetParameter("adspace", m_adSpaceId)
            .SetParameter("coppa", m_coppa)
            .SetParameter("format", m_strictFormat ? "IMG" : "all");
        // An address that does not form leaves requestUrl empty, which reports the not-configured
        // code below.
        try {
            requestUrl = url.GetUri();
        } catch (const std::exception& e) {
            Logger::WarnT(Tag, e, "The ad network address is not an absolute address");
        }
    }
    std::weak_ptr<AdNetworkClient> weak = weak_from_this();
    if (requestUrl.empty()) {
        // Posted even here, so Error is never raised inside RequestBanner or LoadInterstitial.
        Runtime::PostToUiThread([weak, generation] {
            if (const auto self = weak.lock())
                self->Deliver(generation, {std::nullopt, std::string(NotConfiguredCode), "No ad network address is configured"});
        });
        return;
    }
    // Fetch is static and gets only the copied address, so the pool thread never touches the
    // client.
    Runtime::ThreadPool::Post([weak, generation, requestUrl] {
        Outcome outcome = Fetch(requestUrl);
        Runtime::PostToUiThread([weak, generation, outcome = std::move(outcome)] {
            if (const auto self = weak.lock())
                self->Deliver(generation, outcome);
        });
    });
}

AdNetworkClient::Outcome AdNetworkClient::Fetch(const std::string& requestUrl)
{
    const auto reply = WinUtils::Web::RestCall::GetString(WinUtils::Web::Url(requestUrl), UserAgent, MaxReplyBytes);
    // Tested before Exception because a reply over MaxReplyBytes also comes back as an exception.
    if (IsTooLarge(reply))
        return {std::nullopt, std::string(BadReplyCode), "The reply is too large"};
    if (reply.Exception)
        return {std::nullopt, std::string(RequestFailedCode), "Request failed: " + reply.ExceptionText()};
    // A missing status reads as 0 in the message.
    if (reply.StatusCode != 200)
        return {std::nullopt, std::string(RequestFailedCode), "Server replied " + std::to_string(reply.StatusCode.value_or(0))};
    const std::string& text = reply.ResponseData.value_or(std::string());
    Outcome outcome = ParseReply(text);
    // Errors and non-image ads go back without a download.
    if (!outcome.Ad || outcome.Ad->AdType != "IMG")
        return outcome;
    // ParseReply left the image address in Description.
    return DownloadImage(*outcome.Ad, outcome.Description);
}

AdNetworkClient::Outcome AdNetworkClient::ParseReply(const std::string& text)
{
    // Parsing without exceptions gives a discarded value on bad JSON, which is not an object, so
    // the next check rejects it.
    const nlohmann::json reply = nlohmann::json::parse(text, nullptr, false);
    if (!reply.is_object())
        return {std::nullopt, std::string(BadReplyCode), "The reply is not a JSON object"};
    // An error member wins even when type is present; the server's code, such as "42" for no ad,
    // passes through as it stands.
    if (const auto error = reply.find("error"); error != reply.end()) {
        if (!error->is_object())
            return {std::nullopt, std::string(BadReplyCode), "The reply's error is not an object"};
        return {std::nullopt, TextMember(*error, "code"), TextMember(*error, "description")};
    }
    AdNetworkAd ad;
    ad.AdType = TextMember(reply, "type");
    ad.ClickUrl = TextMember(reply, "click");
    if (ad.AdType.empty())
        return {std::nullopt, std::string(BadReplyCode), "The reply names no ad type"};
    // A bad click address is only dropped; the ad is still accepted.
    if (!ad.ClickUrl.empty() && !WinUtils::Web::Url::IsWebPageAddress(ad.ClickUrl)) {
        Logger::WarnT(Tag, "A click address that is not http(s) was dropped");
        ad.ClickUrl.clear();
    }
    return {ad, {}, TextMember(reply, "image")};
}

AdNetworkClient::Outcome AdNetworkClient::DownloadImage(AdNetworkAd ad, const std::string& imageUrl)
{
    // Checked before any bytes are fetched.
    if (!WinUtils::Web::Url::IsWebPageAddress(imageUrl))
        return {std::nullopt, std::string(BadReplyCode), "The image address is not an http(s) address"};
    const auto name = ImageBaseName(imageUrl);
    if (!name)
        return {std::nullopt, std::string(BadReplyCode), "The image address names no usable file"};
    const auto download = DownloadBytes(imageUrl, UserAgent, MaxImageBytes);
    if (download.TooLarge)
        return {std::nullopt, std::string(ImageFailedCode), "The image is too large"};
    const auto& bytes = download.Bytes;
    if (!bytes)
        return {std::nullopt, std::string(ImageFailedCode), "The image could not be downloaded"};
    try {
        fs::create_directories(ImageFolder());
        // Files are named by the image address's last segment, so a later ad with the same name
        // replaces the file.
        Utils::FileUtils::ReplaceFileContents(ImageFolder() / *name, *bytes);
    } catch (const std::exception& e) {
        return {std::nullopt, std::string(ImageFailedCode), std::string("The image could not be stored: ") + e.what()};
    }
    ad.ImageFileName = *name;
    return {ad, {}, {}};
}

void AdNetworkClient::Deliver(std::uint64_t generation, const Outcome& outcome)
{
    // A reply from a superseded request raises nothing.
    if (generation != m_generation)
        return;
    if (outcome.Ad) {
        // Kept for banners as well; ShowInterstitial reads it.
        m_loaded = outcome.Ad;
        NewAd(*outcome.Ad);
        return;
    }
    // The code and description may be the server's own text, of any length.
    using WinUtils::Web::RequestFailure;
    // Only the log gets the shortened text; the signal passes on the full code and description.
    const std::string code = RequestFailure::Excerpt(outcome.Code), description = RequestFailure::Excerpt(outcome.Description);
    if (m_showErrors)
        Logger::WarnT(Tag, "Ad network error {0}: {1}", code, description);
    else
        Logger::DebugT(Tag, "Ad network error {0}: {1}", code, description);
    Error(outcome.Code, outcome.Description);
}

void AdNetworkClient::ShowInterstitial()
{
    const auto presenter = Presenter();
    // A second show while one is on is ignored and raises no extra Closed.
    if (m_shown)
        return;
    if (!m_loaded || m_loaded->AdType != "IMG" || !presenter) {
        Logger::DebugT(Tag, "No interstitial can be shown");
        RaiseClosedLater();
        return;
    }
    // A new id per show, so a late closed callback from an earlier show cannot end this one.
    const std::uint64_t showId = ++m_showId;
    std::weak_ptr<AdNetworkClient> weak = weak_from_this();
    m_shown = true;
    // An overlay that goes away inside Show still ends the show after it: our callers
    // treat the show as under way until this call returns.
    m_presenting = true;
    const bool shown = presenter->Show(
        *m_loaded, ImageFolder() / m_loaded->ImageFileName,
        [weak] {
            if (const auto self = weak.lock())
                self->OnPresenterClicked();
        },
        [weak, showId] {
            if (const auto self = weak.lock())
                self->OnPresenterClosed(showId);
        });
    m_presenting = false;
    // Show refused: Closed is raised later, unless a close already reported inside Show ended this
    // show.
    if (!shown && m_shown && showId == m_showId) {
        m_shown = false;
        RaiseClosedLater();
    }
}

void AdNetworkClient::CloseInterstitial()
{
    if (!m_shown)
        return;
    if (const auto presenter = Presenter())
        presenter->Close();
    // A presenter that did not report the close still ends the show.
    if (m_shown)
        OnPresenterClosed(m_showId);
}

void AdNetworkClient::OnPresenterClicked()
{
    // A tap after the close finds m_loaded reset and does nothing.
    if (!m_loaded)
        return;
    if (!m_loaded->ClickUrl.empty())
        WinUtils::Launcher::LaunchUri(m_loaded->ClickUrl);
    Click();
}

void AdNetworkClient::OnPresenterClosed(std::uint64_t showId)
{
    if (!m_shown || showId != m_showId)
        return;
    m_shown = false;
    m_loaded.reset();
    // A close reported inside Show is deferred, keeping Closed out of ShowInterstitial.
    if (m_presenting)
        RaiseClosedLater();
    else
        Closed();
}

void AdNetworkClient::RaiseClosedLater()
{
    // Posted, so Closed runs only after the current call has returned.
    Runtime::PostToUiThread([weak = weak_from_this()] {
        if (const auto self = weak.lock())
            self->Closed();
    });
}

} // namespace Veltrix::Ads::Network

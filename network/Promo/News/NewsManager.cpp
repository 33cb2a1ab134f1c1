/*
 * Picks the news entry out of each grid that the grid manager loads or downloads, checks it, and
 * publishes it through OnNewsReady and OnNewsPending. The page controller then reports the page's
 * life through OnNewsOpen and OnNewsClose. The fields are guarded by one static recursive mutex,
 * and every signal is raised after that lock is released. The shown flag and the shown timestamp
 * persist in isolated storage, so a cached grid in a later run does not bring back an item that
 * was already shown. Init only connects to services that are already set, so the setters must be
 * called before it.
 */
#include "network/Promo/News/NewsManager.h"

#include "network/Data/AppData.h"
#include "network/Data/AppSession.h"
#include "network/Promo/Grid/GridManager.h"
#include "platform/WinUtils/DeviceManager.h"
#include "platform/WinUtils/IDeviceManager.h"
#include "platform/WinUtils/Log/Logger.h"
#include "platform/WinUtils/Web/RequestFailure.h"
#include "platform/WinUtils/Web/RestCall.h"
#include "runtime/clock/Clock.h"
#include "runtime/threading/ThreadPool.h"

namespace Veltrix::Gleamnet::Promo::News {

using WinUtils::Log::Logger;
using WinUtils::Web::RequestFailure;
using WinUtils::Web::RestCall;
using WinUtils::Web::RestResponse;
using WinUtils::Web::Url;

namespace {

// Uses the same storage key as m_lastShown, so the static accessors read and write the value that
// OnNewsOpen records.
WinUtils::Storage::IsolatedStorageProperty<std::int64_t> LastShownProperty() { return {"newslastShownTs", 0}; }

// IsValid subtracts the grid's epoch milliseconds from this value, and OnNewsClose builds its
// three timings from differences of it.
std::int64_t NowMs() { return Runtime::Clock::Current()->WallTimeMs(); }

// The page address when `text` is an absolute http(s) address: the page opens in the
// app's web view, which must not be pointed at local files or scripts by the grid.
std::optional<std::string> PageAddress(const std::string& text)
{
    if (!Url::IsWebPageAddress(text))
        return std::nullopt;
    return text;
}

// The close address is called by the app: only an http(s) one, never a local file. Another
// is dropped before any request and said once, as the grid's other unusable entries are.
void DropNonWebCloseAddress(News& news, Grid::GridOrigin origin)
{
    // An empty close address is left alone and simply means no notification; an http(s) address is
    // kept.
    if (news.CloseUrl.empty() || Url::IsWebPageAddress(news.CloseUrl))
        return;
    Grid::LogUnusableGridEntry(NewsManager::Tag, origin, "the news close address (news.closeUrl)",
                               "is no http or https address (" + RequestFailure::Excerpt(news.CloseUrl) + ")",
                               "no close notification is sent");
    // With the address cleared, OnNewsClose returns before it builds any request.
    news.CloseUrl.clear();
}

} // namespace

std::recursive_mutex& NewsManager::Lock()
{
    // A function-local static, so every NewsManager in the process shares this one mutex, built on
    // first use. It is recursive, so a thread that already holds it may lock it again.
    static std::recursive_mutex lock;
    return lock;
}

NewsManager::NewsManager() = default;
NewsManager::~NewsManager() = default;

std::int64_t NewsManager::LastShownTimestamp() { return LastShownProperty().Value(); }
void NewsManager::SetLastShownTimestamp(std::int64_t value) { LastShownProperty().SetValue(value); }

bool NewsManager::UsingDevelPlatform() const { return m_appData && m_appData->UsingDevelPlatform(); }
bool NewsManager::IsFirstSession() const { return m_appSession && m_appSession->IsFirstSession(); }

void NewsManager::Init()
{
    Logger::InfoT(Tag, "Init()");
    // After an app update the stored shown flag and time are also erased, so an item shown before
    // the update can be shown again.
    if (m_appData && m_appData->IsUpdateState())
        Clear(true);
    // The handlers hold only a weak pointer, so they neither keep the manager alive nor run once
    // it is gone. If the manager is not owned by a shared_ptr, the pointer is empty and the
    // handlers never act.
    const std::weak_ptr<NewsManager> weak = weak_from_this();
    // The new-session hook is connected only in a first session. In that session InitNewsData
    // keeps the item unready, and OnNewSession releases it later.
    if (IsFirstSession()) {
        m_newSessionConnection = m_appSession->OnNewSession.connect([weak](auto, auto, auto) {
            if (auto self = weak.lock())
                self->OnNewSession();
        });
    }
    if (m_gridManager) {
        m_gridLoadConnection = m_gridManager->OnGridDataLoad.connect([weak](const nlohmann::json& grid, auto time) {
            if (auto self = weak.lock())
                self->InitNewsData(grid, time, false);
        });
        m_freshGridConnection = m_gridManager->OnFreshGridDataDownload.connect([weak](const nlohmann::json& grid, auto time) {
            if (auto self = weak.lock())
                self->InitNewsData(grid, time, true);
        });
    }
}

bool NewsManager::IsNewsReady() const
{
    std::lock_guard lock(Lock());
    return m_isNewsReady;
}

bool NewsManager::IsNewsPending() const
{
    std::lock_guard lock(Lock());
    return m_isNewsPending;
}

nlohmann::json NewsManager::NewsData() const
{
    std::lock_guard lock(Lock());
    return m_newsJson;
}

std::optional<std::string> NewsManager::NewsUri() const
{
    std::lock_guard lock(Lock());
    return m_newsUri;
}

void NewsManager::InitNewsData(const nlohmann::json& grid, std::chrono::system_clock::time_point gridTime, bool freshGrid)
{
    const std::int64_t gridMs = std::chrono::duration_cast<std::chrono::milliseconds>(gridTime.time_since_epoch()).count();
    Logger::InfoT(Tag, "InitNewsData(gridTime={0}, freshGrid={1})", gridMs, freshGrid);
    // A shown item blocks a cached grid, except on the devel platform. A fresh download resets the
    // flag, so the downloaded item is judged anew.
    if (m_newsShown.Value()) {
        if (!freshGrid && !UsingDevelPlatform()) {
            Logger::InfoT(Tag, "This news has already been shown");
            Clear(false);
            return;
        }
        m_newsShown.Clear();
    }
    // find runs only on an object. A missing "news" member, a null one, or a grid that is not an
    // object all clear the item.
    const auto member = grid.is_object() ? grid.find("news") : grid.end();
    if (!grid.is_object() || member == grid.end() || member->is_null()) {
        Logger::InfoT(Tag, "No news data in grid");
        Clear(false);
        return;
    }
    // A grid event's handler reads the grid's origin from the grid manager (see its Origin).
    const Grid::GridOrigin origin = freshGrid ? Grid::GridOrigin::Downloaded
                                    : m_gridManager ? m_gridManager->Origin()
                                                    : Grid::GridOrigin::Cached;
    std::string problem;
    std::optional<News> news = News::FromJson(*member, &problem);
    if (!news) {
        Grid::LogUnusableGridEntry(Tag, origin, "the news entry (\"news\")", problem, "no news is shown");
        Clear(false);
        return;
    }
    // The close address is dropped before validation, so a bad close address only loses the
    // notification and never disqualifies the item.
    DropNonWebCloseAddress(*news, origin);
    if (!IsValid(*news, gridTime)) {
        Logger::InfoT(Tag, "News not valid");
        Clear(false);
        return;
    }
    {
        // First phase: the item is pending and has no address. Listeners get OnNewsReady without
        // an address, which withdraws any earlier address, and then OnNewsPending with the item.
        std::lock_guard lock(Lock());
        m_isNewsReady = false;
        m_isNewsPending = true;
        m_news = news;
        m_newsJson = *member;
        m_newsUri.reset();
        m_startedPreloadingMs = NowMs();
    }
    OnNewsReady(*member, std::nullopt);
    OnNewsPending(*member);

    const std::optional<std::string> uri = PageAddress(news->FullScreenNewsHtmlUrl);
    const bool firstSession = IsFirstSession();
    bool ready = false;
    {
        std::lock_guard lock(Lock());
        m_isNewsPending = false;
        // With a valid https address in a first session, the address is stored but the item is not
        // ready until OnNewSession. In any other session it is ready at once. With no usable
        // address it is neither ready nor addressed, though pending still ends.
        if (uri) {
            m_isNewsReady = !firstSession;
            m_newsUri = uri;
        }
        ready = m_isNewsReady;
        m_finishedPreloadingMs = NowMs();
    }
    Logger::InfoT(Tag, "News URI valid? {0}; First app session? {1}", uri.has_value(), firstSession);
    // Pending always ends with null. The address is announced only when the item became ready.
    OnNewsPending(nullptr);
    if (ready)
        OnNewsReady(*member, uri);
}

bool NewsManager::IsValid(const News& news, std::chrono::system_clock::time_point gridTime) const
{
    // On the devel platform every check below is skipped.
    if (UsingDevelPlatform())
        return true;
    const std::int64_t gridMs = std::chrono::duration_cast<std::chrono::milliseconds>(gridTime.time_since_epoch()).count();
    // ExpirationTime is 518,400,000 ms (six days). A grid applied seven days ago fails, and so
    // does one exactly six days old, because the test is >=.
    if (NowMs() - gridMs >= ExpirationTime.count()) {
        Logger::InfoT(Tag, "This news is expired; expirationTime={0}, gridTimestamp={1}", ExpirationTime.count(), gridMs);
        return false;
    }
    const auto device = WinUtils::DeviceManager::Current();
    if (device->IsAppInstalled(news.AdvertisedAppIdForClient)) {
        Logger::InfoT(Tag, "The app that this news advertises is already installed");
        return false;
    }
    if (!device->IsNetworkAvaliable()) {
        Logger::InfoT(Tag, "Cannot display this news because it does not meet the connectivity requirements");
        return false;
    }
    return true;
}

void NewsManager::OnNewSession()
{
    // Disconnected first, so only the first new session can release the item.
    m_newSessionConnection.disconnect();
    nlohmann::json item;
    std::optional<std::string> uri;
    {
        std::lock_guard lock(Lock());
        // Nothing is done when there is no address, or when the item is already ready.
        if (!m_newsUri || m_isNewsReady)
            return;
        m_isNewsReady = true;
        item = m_newsJson;
        uri = m_newsUri;
    }
    OnNewsReady(item, uri);
}

void NewsManager::OnNewsOpen()
{
    Logger::VerboseT(Tag, "OnNewsOpen()");
    std::lock_guard lock(Lock());
    // The shown flag persists, so later cached grids skip this item. The stored time is the item's
    // own Timestamp, or 0 with no item, while m_newsShownMs holds the open time that the close
    // timings use.
    m_newsShown.SetValue(true);
    m_lastShown.SetValue(m_news ? m_news->Timestamp : 0);
    m_newsShownMs = NowMs();
}

void NewsManager::OnNewsClose()
{
    Logger::VerboseT(Tag, "OnNewsClose()");
    nlohmann::json item;
    std::optional<News> news;
    std::int64_t shown = 0;
    std::int64_t started = 0;
    std::int64_t finished = 0;
    {
        std::lock_guard lock(Lock());
        // The address is withdrawn, so the page cannot be opened again until a grid supplies the
        // item anew. Listeners learn this through OnNewsReady without an address.
        m_isNewsReady = false;
        m_newsUri.reset();
        item = m_newsJson;
        news = m_news;
        shown = m_newsShownMs;
        // One open gives one close notification: a second close has no open to time.
        m_newsShownMs = 0;
        started = m_startedPreloadingMs;
        finished = m_finishedPreloadingMs;
    }
    OnNewsReady(item, std::nullopt);
    if (!news || news->CloseUrl.empty())
        return;
    if (shown == 0) {
        // Closed without having been opened: there are no timings to report.
        Logger::WarnT(Tag, "News closed without having been opened; no close notification");
        return;
    }
    std::string address = news->CloseUrl;
    address += address.find('?') == std::string::npos ? "?" : "&";
    address += Runtime::Format("dtClose={0}&dtWait={1}&dtLoad={2}", NowMs() - shown, shown - finished, finished - started);
    Logger::InfoT(Tag, "News closed, notifying...");
    // The user agent is read here, so the pool task works only on copies and never touches the
    // manager.
    const std::string userAgent = m_appData ? m_appData->UserAgent() : std::string();
    Runtime::ThreadPool::Post([address = std::move(address), userAgent] {
        const RestResponse response = RestCall::GetString(Url("{0}", address), userAgent);
        // Only status 200 without an exception counts as sent; anything else is logged as a
        // failure.
        if (!response.Exception && response.StatusCode == 200)
            Logger::InfoT(Tag, "News close notification successfully sent");
        else
            WinUtils::Web::RequestFailure::Log(Tag, response, "News close notification");
    });
}

void NewsManager::Clear(bool removeSettings)
{
    {
        // The state is reset under the lock, and the signals are raised after it is released:
        // pending ends, then readiness is withdrawn with null and no address.
        std::lock_guard lock(Lock());
        m_isNewsReady = false;
        m_isNewsPending = false;
        m_news.reset();
        m_newsJson = nullptr;
        m_newsUri.reset();
        m_newsShownMs = 0;
        m_startedPreloadingMs = 0;
        m_finishedPreloadingMs = 0;
        if (removeSettings) {
            m_newsShown.Clear();
            m_lastShown.Clear();
        }
    }
    OnNewsPending(nullptr);
    OnNewsReady(nullptr, std::nullopt);
}

} // namespace Veltrix::Gleamnet::Promo::News

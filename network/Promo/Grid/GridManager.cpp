/*
 * Loads, refreshes and stores the promo grid, a JSON object. Init posts LoadGridData to the pool;
 * that uses the cached file unless the app is in update state, and puts the packaged grid in place
 * there only when no server is configured. CheckAndReloadGridData sends a grid request when the
 * refresh time has come or a reward push asks, and the POST runs on a pool thread. The answer goes
 * through OnGridResponse, which may retry once on the other server, and EndReload applies it,
 * caches it and sets the refresh times, or puts the packaged grid in place when no grid is held.
 * GridLock serialises these steps, while m_stateMutex guards the current grid, its origin, the
 * reloading flag and the services for quick reads.
 */
#include "network/Promo/Grid/GridManager.h"

#include "network/Data/AppData.h"
#include "network/Data/UserData.h"
#include "network/GleamnetBuildConfig.h"
#include "network/Promo/Grid/GridDataCacheHelper.h"
#include "network/Promo/News/NewsManager.h"
#include "network/Utils/JsonUtils.h"
#include "platform/Utils/JsonExtensions.h"
#include "platform/WinUtils/DeviceManager.h"
#include "platform/WinUtils/Log/FailureLog.h"
#include "platform/WinUtils/Log/Logger.h"
#include "platform/WinUtils/Web/CurlSockets.h"
#include "platform/WinUtils/Web/RequestFailure.h"
#include "platform/WinUtils/Web/RestCall.h"
#include "runtime/Ascii.h"
#include "runtime/Exceptions.h"
#include "runtime/clock/Clock.h"
#include "runtime/threading/ThreadPool.h"

#include <QDateTime>

#include <algorithm>
#include <limits>

namespace Veltrix::Gleamnet::Promo::Grid {

using WinUtils::Log::Logger;
using WinUtils::Web::RestCall;
using WinUtils::Web::RestResponse;
using WinUtils::Web::Url;

namespace {

constexpr std::int64_t OneHourMs = 60LL * 60 * 1000;
constexpr std::int64_t OneDayMs = 24 * OneHourMs;
constexpr std::int64_t OneMinuteMs = 60LL * 1000;

std::int64_t NowMs() { return Runtime::Clock::Current()->WallTimeMs(); }

GridManager::TimePoint ToTimePoint(std::int64_t ms) { return GridManager::TimePoint(std::chrono::milliseconds(ms)); }

// No value gives "never". Otherwise the time is shown as local ISO date and time with
// milliseconds, taken from QDateTime.
std::string LocalTime(std::optional<std::int64_t> ms)
{
    if (!ms)
        return "never";
    return QDateTime::fromMSecsSinceEpoch(*ms).toString(Qt::ISODateWithMs).toStdString();
}

// For example, the map {reward: true, pnd: 7} renders as "{pnd=7, reward=true}" in key order.
// While the text is still just "{", its size of 1 skips the comma before the first pair.
std::string Render(const GridManager::PushData* data)
{
    if (!data)
        return "null";
    std::string text = "{";
    for (const auto& [key, value] : *data)
        text += (text.size() > 1 ? ", " : "") + key + "=" + value;
    return text + "}";
}

// The text is empty when the response has no status, for example when the transfer failed before
// any answer.
std::string StatusText(const RestResponse& response)
{
    return response.StatusCode ? std::to_string(*response.StatusCode) : std::string();
}

// "true" or "false" in any case, blanks around ignored.
std::optional<bool> ParseBool(std::string_view text)
{
    // For example, " TRUE " gives true, while "1" or "yes" gives none, which IsRewardedPush treats
    // as false.
    const std::string lower = Runtime::Ascii::ToLower(Runtime::Ascii::Trim(text));
    if (lower == "true")
        return true;
    if (lower == "false")
        return false;
    return std::nullopt;
}

} // namespace

void GridManager::Init()
{
    Logger::DebugT(Tag, "Init()");
    auto self = shared_from_this();
    // Posting keeps the file read and parse off the caller's thread. The captured shared pointer
    // keeps the manager alive until they are done.
    Runtime::ThreadPool::Post([self] { self->LoadGridData(); });
}

// Pool thread.
void GridManager::LoadGridData()
{
    std::lock_guard lock(GridLock);
    const auto appData = AppData();
    // In update state the cache and its refresh times are discarded first, so the next check finds
    // the grid due and downloads one.
    if (appData && appData->IsUpdateState())
        DeleteGridData();
    else if (LoadGridDataInternal())
        return;
    // With a server, its grid is asked for; the package's stands in only when none comes.
    if (ServerBaseUrl().empty())
        LoadPackagedGrid();
}

void GridManager::DeleteGridData()
{
    Logger::DebugT(Tag, "DeleteGridData()");
    GridDataCacheHelper::DeleteGridCache();
    // With both times cleared the last refresh reads as 0, and 0 plus a day is long past, so the
    // next check requests a grid.
    m_lastGridRefreshTime.Clear();
    m_nextGridRefreshTime.Clear();
    // The null grid keeps the Cached origin, so IsPackagedGrid reads false afterwards.
    SetGridJson(nullptr, GridOrigin::Cached);
    Logger::DebugT(Tag, "Grid data cache cleared");
}

bool GridManager::LoadGridDataInternal()
{
    Logger::DebugT(Tag, "LoadGridDataInternal()");
    const std::optional<std::string> text = GridDataCacheHelper::LoadGridCache();
    // An empty file is treated the same as a missing one.
    if (!text || text->empty()) {
        Logger::DebugT(Tag, "Missing grid data cache");
        // Refresh times without their grid (a cache file lost or emptied) would hold the next
        // request back until they are due.
        if (m_lastGridRefreshTime.Value() != 0 || m_nextGridRefreshTime.Value()) {
            Logger::InfoT(Tag, "The grid data cache is missing or empty: a grid is asked for at the next check");
            m_lastGridRefreshTime.Clear();
            m_nextGridRefreshTime.Clear();
        }
        return false;
    }
    auto grid = ParseGrid(*text, GridOrigin::Cached);
    if (!grid) {
        // Nothing to keep: drop the cache and its times, so the next check downloads a grid.
        // ParseGrid said why.
        Logger::InfoT(Tag, "The grid data cache cannot be used; discarded");
        DeleteGridData();
        return false;
    }
    SetGridJson(grid, GridOrigin::Cached);
    // Listeners get the stored refresh time as the grid's time, which is the epoch when none was
    // ever stored.
    if (!OnGridDataLoad.empty())
        OnGridDataLoad(*grid, ToTimePoint(m_lastGridRefreshTime.Value()));
    return true;
}

// Pool thread, under GridLock.
void GridManager::LoadPackagedGrid(std::string_view serverState)
{
    const bool server = !ServerBaseUrl().empty();
    const std::optional<std::string> text = GridDataCacheHelper::LoadPackagedGrid();
    if (!text || text->empty()) {
        if (server)
            Logger::InfoT(Tag, "The grid server {0} and the package holds none", serverState);
        else
            Logger::WarnT(Tag, "No grid server is configured and the package holds no grid");
        return;
    }
    auto grid = ParseGrid(*text, GridOrigin::Packaged);
    // ParseGrid has logged the reason, and whatever grid is held stays.
    if (!grid)
        return;
    // A quitting app puts no grid in place: its transfers were ended, not left unanswered.
    // The check and the placing are one step against the quit, which waits for it.
    if (!WinUtils::Web::CurlSockets::RunUnlessEnded([&] { SetGridJson(grid, GridOrigin::Packaged); })) {
        Logger::DebugT(Tag, "The app is quitting: the packaged grid is not put in place");
        return;
    }
    if (server)
        Logger::InfoT(Tag, "The grid server {0} and none was had before: the packaged grid stands in until a server's grid arrives",
                      serverState);
    else
        Logger::DebugT(Tag, "No grid server configured: the packaged grid is used");
    // The packaged grid has no refresh time, so listeners get the epoch.
    if (!OnGridDataLoad.empty())
        OnGridDataLoad(*grid, TimePoint {});
}

bool GridManager::CheckAndReloadGridData(const PushData* pushData)
{
    Logger::DebugT(Tag, "CheckAndReloadGridData: {0}", Render(pushData));
    // The push is read before GridLock is taken; only the decision and the request run under the
    // lock.
    const bool rewardedPush = IsRewardedPush(pushData);
    std::lock_guard lock(GridLock);
    return CheckAndReloadGridData(rewardedPush, ParsePushId(pushData));
}

bool GridManager::CheckAndReloadGridData(bool rewardedPush, const std::optional<std::string>& pushId)
{
    std::lock_guard lock(GridLock);
    Logger::DebugT(Tag, "CheckAndReloadGridData(rewardedPush={0}, pushId={1})", rewardedPush, pushId.value_or(""));
    // Only one reload runs at a time, reward pushes included: a second caller gets false, and
    // nothing of its push is kept for later.
    if (IsGridReloading()) {
        Logger::DebugT(Tag, "Grid is already reloading");
        return false;
    }
    const std::int64_t last = m_lastGridRefreshTime.Value();
    const std::optional<std::int64_t> next = m_nextGridRefreshTime.Value();
    // A reward push skips the time check but still counts as a refresh once its answer is applied.
    if (!rewardedPush && !IsGridRefreshTime(last, next)) {
        Logger::DebugT(Tag, "Not reloading grid data created on {0} with next refresh on {1}", LocalTime(last), LocalTime(next));
        return false;
    }
    Logger::DebugT(Tag, "Reloading grid data created on {0} with next refresh on {1}", LocalTime(last), LocalTime(next));
    // The answer arrives in OnGridResponse on a pool thread.
    RequestGrid(rewardedPush, pushId, &GridManager::OnGridResponse);
    return true;
}

void GridManager::StandInUnlessGridWithin(std::chrono::milliseconds wait)
{
    // The clock's thread only hands the check on: the pool reads the package's file.
    Runtime::Clock::Current()->ScheduleAfter(wait, [weak = weak_from_this(), wait] {
        Runtime::ThreadPool::Post([weak, wait] {
            // The weak pointer lets a manager destroyed during the wait be skipped instead of kept
            // alive by the timer.
            if (const auto self = weak.lock())
                self->StandInForMissingGrid(wait);
        });
    });
}

// Pool thread.
void GridManager::StandInForMissingGrid(std::chrono::milliseconds waited)
{
    std::lock_guard lock(GridLock);
    // Without a server the package's grid came at Init.
    if (GridJson() || ServerBaseUrl().empty())
        return;
    // For example, a wait of 30000 ms logs "has given no grid in 30 s".
    LoadPackagedGrid("has given no grid in " + std::to_string(std::chrono::duration_cast<std::chrono::seconds>(waited).count()) + " s");
}

bool GridManager::IsGridRefreshTime(std::int64_t lastGridTimeMs, std::optional<std::int64_t> nextGridTimeMs) const
{
    const std::int64_t now = NowMs();
    // A server-set time that is due wins. Otherwise the interval counts from the last refresh: for
    // example, with the last refresh at 1,000,000 on the development platform, the grid is due
    // from 1,060,000. A last refresh of 0 is always due.
    if (nextGridTimeMs && *nextGridTimeMs <= now)
        return true;
    const auto appData = AppData();
    const std::int64_t interval = appData && appData->UsingDevelPlatform() ? OneMinuteMs : OneDayMs;
    return now >= lastGridTimeMs + interval;
}

void GridManager::CheckForRewardedPush(const PushData* data)
{
    Logger::DebugT(Tag, "CheckForRewardedPush: {0}", Render(data));
    if (!IsRewardedPush(data))
        return;
    std::lock_guard lock(GridLock);
    CheckAndReloadGridData(true, ParsePushId(data));
}

bool GridManager::IsRewardedPush(const PushData* data)
{
    if (!data)
        return false;
    // Only a "reward" member that ParseBool reads as true counts; null data, a missing key or an
    // unreadable value all give false.
    const auto it = data->find("reward");
    if (it == data->end())
        return false;
    return ParseBool(it->second).value_or(false);
}

std::optional<std::string> GridManager::ParsePushId(const PushData* data)
{
    if (!data)
        return std::nullopt;
    const auto it = data->find("pnd");
    // An empty "pnd" value is returned as present; PrepareGridRequestUrl leaves it out of the URL.
    return it == data->end() ? std::nullopt : std::optional<std::string>(it->second);
}

bool GridManager::RequestGrid(bool rewardedPush, const std::optional<std::string>& pushId, ResponseCallback callback)
{
    const auto appData = AppData();
    const bool devel = appData && appData->UsingDevelPlatform();
    // On the development platform a missing id throws InvalidOperationException on the caller's
    // thread. Elsewhere no request is sent and false is returned, and the reloading flag is left
    // untouched.
    if (!appData || appData->ApplicationId().empty()) {
        if (devel)
            throw Runtime::InvalidOperationException("AppSettings.ApplicationId is empty");
        return false;
    }
    if (appData->ApplicationVersion().empty()) {
        if (devel)
            throw Runtime::InvalidOperationException("AppSettings.ApplicationVersion is empty");
        return false;
    }
    // No back end configured: a plain install sends nothing and keeps its cached grid.
    if (ServerBaseUrl().empty()) {
        Logger::DebugT(Tag, "No grid server configured");
        return false;
    }
    Url url = PrepareGridRequestUrl(rewardedPush, pushId);
    std::string body = PrepareGridRequestBody();
    // The flag is set before posting, so a check arriving while the POST runs sees a reload under
    // way. The response handlers clear it.
    SetIsGridReloading(true);
    auto self = shared_from_this();
    // The callback is a member pointer, so one request path serves both the first answer and the
    // retry. The captured self keeps the manager alive until the callback has run.
    Runtime::ThreadPool::Post([self, url = std::move(url), body = std::move(body), userAgent = appData->UserAgent(), callback] {
        const RestResponse response = RestCall::Post(url, userAgent, body);
        (self.get()->*callback)(response);
    });
    return true;
}

Url GridManager::PrepareGridRequestUrl(bool rewardedPush, const std::optional<std::string>& pushId) const
{
    Logger::DebugT(Tag, "RequestGrid(rewardedPush={0}, pushId={1})", rewardedPush, pushId.value_or(""));
    const auto appData = AppData();
    const auto userData = UserData();
    const auto device = Device();
    const std::int64_t now = NowMs();
    const auto screen = device->PhysicalScreenResolution();
    // offsetFromUtc is in seconds, so UTC+2 sends 7200.
    const double tzo = QDateTime::fromMSecsSinceEpoch(now).offsetFromUtc();

    // The host comes from ServerBaseUrl, so development mode and the fallback server change where
    // the request goes.
    Url url("{0}/rest/parlora/v3/{1}/", ServerBaseUrl(), appData->Platform());
    url.SetParameter("appname", appData->ApplicationId())
        .SetParameter("v", appData->ApplicationVersion())
        .SetParameter("uid", device->UID())
        .SetParameter("model", device->DeviceManufacturer() + " " + device->DeviceModel())
        .SetParameter("os", device->OSVersion().ToString())
        .SetParameter("w", screen.Width)
        .SetParameter("h", screen.Height)
        .SetParameter("cc", device->TwoLetterRegion())
        .SetParameter("lc", device->TwoLetterLanguage())
        .SetParameter("lv", GleamnetVersion::Version)
        .SetParameter("ts", now)
        .SetParameter("last_update", m_lastGridRefreshTime.Value())
        .SetParameter("newsTs", News::NewsManager::LastShownTimestamp())
        .SetParameter("tzo", tzo);
    // These flags are added only when set, so an absent flag means false. RetryOnOtherServer reads
    // rp and pnd back from this URL.
    if (rewardedPush)
        url.SetParameter("rp", true);
    if (pushId && !pushId->empty())
        url.SetParameter("pnd", *pushId);
    if (device->IsInKidsCornerMode())
        url.SetParameter("cm", true);
    if (userData && userData->IsPassedAgeGate())
        url.SetParameter("agp", true);
    if (device->FastInternetConnection())
        url.SetParameter("wifi", true);
    return url;
}

std::string GridManager::PrepareGridRequestBody() const
{
    const auto guids = Device()->FindOurInstalledAppGuids();
    // No GUIDs, or an empty list, sends "{}". Otherwise each GUID goes in as {"guid": …},
    // lowercase and without braces, in a list under "iAs".
    if (!guids || guids->empty())
        return "{}";
    nlohmann::json apps = nlohmann::json::array();
    for (const QUuid& guid : *guids)
        apps.push_back({{"guid", guid.toString(QUuid::WithoutBraces).toLower().toStdString()}});
    return nlohmann::json{{"iAs", apps}}.dump();
}

bool GridManager::Succeeded(const RestResponse& response)
{
    // Only status 200 counts as success; any other status, 204 included, is a failure.
    return !response.Exception && response.StatusCode == 200;
}

void GridManager::LogHandlerFailure(std::exception_ptr failure)
{
    Logger::ErrorT(Tag, failure, "A grid event handler failed");
}

void GridManager::LogResponseFailure(const RestResponse& response)
{
    // A failure is only logged here; the caller decides what follows.
    if (!Succeeded(response))
        WinUtils::Web::RequestFailure::Log(Tag, response, "Grid request");
}

// Pool thread.
void GridManager::OnGridResponse(const RestResponse& response)
{
    Logger::DebugT(Tag, "OnGridResponse(statusCode={0})", StatusText(response));
    LogResponseFailure(response);
    std::lock_guard lock(GridLock);
    if (EndedHere(response))
        return;
    const bool devel = m_isDevServerMode.Value();
    // While the fallback is active, each answer also pings the primary, so a later request can
    // return to it.
    if (!devel && m_isFallbackServerActive.Value())
        CheckIfPrimaryServerAlive();
    // The development server's answer is applied whatever its status; another server's
    // failure is asked of the other server, and the reload goes on until it answers.
    if (!devel && !Succeeded(response) && RetryOnOtherServer(response))
        return;
    // A success applies its body. A failure with no other server gives none, which can only put
    // the packaged grid in place when no grid is held.
    EndReload(devel || Succeeded(response) ? response.ResponseData : std::nullopt);
}

// Pool thread, under GridLock. True when the other server was asked.
bool GridManager::RetryOnOtherServer(const RestResponse& response)
{
    // The target is the other server: with the primary active, the fallback is tried, and with the
    // fallback active, the primary. The target's URL must not be empty.
    const bool fallback = !m_isFallbackServerActive.Value();
    const auto appData = AppData();
    if (!appData || (fallback ? appData->ServerFallbackUrl() : appData->ServerUrl()).empty()) {
        Logger::DebugT(Tag, "Grid request failed; no other grid server is configured");
        return false;
    }
    // The flag is flipped before RequestGrid, so ServerBaseUrl already returns the other server
    // for the retry.
    m_isFallbackServerActive.SetValue(fallback);
    Logger::DebugT(Tag, "Retrying grid request on fallback server? {0}", fallback);
    const bool rewardedPush = response.Url.GetParameterAsBool("rp").value_or(false);
    // The retry's handler never retries again, so a single reload asks at most two servers.
    return RequestGrid(rewardedPush, response.Url.GetParameterAsString("pnd"), &GridManager::OnGridResponseAlternateServerRetry);
}

// Pool thread.
void GridManager::OnGridResponseAlternateServerRetry(const RestResponse& response)
{
    Logger::DebugT(Tag, "OnGridResponseRetry(statusCode={0})", StatusText(response));
    LogResponseFailure(response);
    std::lock_guard lock(GridLock);
    if (EndedHere(response))
        return;
    const bool answered = m_isDevServerMode.Value() || Succeeded(response);
    // Both servers failed. If the fallback was in use, the next reload starts on the primary
    // again; either way this reload ends.
    if (!answered && m_isFallbackServerActive.Value()) {
        m_isFallbackServerActive.SetValue(false);
        Logger::DebugT(Tag, "Grid retry request failed on fallback server, too. Switching back to primary server");
    } else if (!answered) {
        Logger::DebugT(Tag, "Grid retry request failed on primary server, too.");
    }
    EndReload(answered ? response.ResponseData : std::nullopt);
}

// Pool thread, under GridLock. A request stopped here (the app's quit ends every transfer)
// is no answer of a server's: the reload ends without asking the other server or putting
// the package's grid in place.
bool GridManager::EndedHere(const RestResponse& response)
{
    // Only a cancellation stops here; any other exception takes the normal failure path.
    if (!WinUtils::Log::FailureLog::IsCancellation(response.Exception))
        return false;
    SetIsGridReloading(false);
    return true;
}

// Pool thread, under GridLock: the last answer of a reload.
void GridManager::EndReload(const std::optional<std::string>& gridData)
{
    SetIsGridReloading(false);
    // ApplyNewGridData may reject the text; the grid already held then stays.
    if (gridData)
        ApplyNewGridData(gridData);
    // A new player whose first grid request fails plays with the package's grid, which is
    // neither cached nor counted as a refresh: the next check asks the server again.
    if (!GridJson())
        LoadPackagedGrid();
}

void GridManager::CheckIfPrimaryServerAlive()
{
    const auto appData = AppData();
    if (!appData || appData->ServerUrl().empty())
        return;
    // This always pings the primary's v1 path, whichever server is active, with a GET on a pool
    // thread.
    Url url("{0}/rest/parlora/v1/ping", appData->ServerUrl());
    Logger::DebugT(Tag, "Pinging primary server on...");
    auto self = shared_from_this();
    Runtime::ThreadPool::Post([self, url = std::move(url), userAgent = appData->UserAgent()] {
        self->PingResponseReady(RestCall::GetString(url, userAgent));
    });
}

// Pool thread.
void GridManager::PingResponseReady(const RestResponse& response)
{
    Logger::DebugT(Tag, "PingResponseReady(statusCode={0})", StatusText(response));
    // Only a 200 switches back to the primary, and the body is not read. GridLock is taken only to
    // write the flag.
    if (response.StatusCode == 200) {
        std::lock_guard lock(GridLock);
        m_isFallbackServerActive.SetValue(false);
        Logger::DebugT(Tag, "Ping successful, switching back to primary server");
    } else {
        Logger::DebugT(Tag, "Pinging primary server failed");
    }
}

bool GridManager::ApplyNewGridData(const std::optional<std::string>& gridData)
{
    std::lock_guard lock(GridLock);
    Logger::DebugT(Tag, "ApplyNewGridData()");
    // An empty body changes nothing, neither the grid nor the refresh times.
    if (!gridData || gridData->empty()) {
        Logger::DebugT(Tag, "Got empty grid data");
        return false;
    }
    Logger::DebugT(Tag, "Parsing grid data...");
    auto grid = ParseGrid(*gridData, GridOrigin::Downloaded);
    if (!grid) {
        // ParseGrid warned why.
        Logger::InfoT(Tag, "The previous grid stays ({0} bytes received)", gridData->size());
        return false;
    }
    // The grid is put in place before the file is written, so a failed save still leaves it in
    // use.
    SetGridJson(grid, GridOrigin::Downloaded);
    try {
        GridDataCacheHelper::SaveGridCache(*gridData);
    } catch (const std::exception& e) {
        // The grid is good; only the next start misses it.
        Logger::ErrorT(Tag, e, "Saving the grid data cache failed");
    }
    const std::int64_t now = NowMs();
    // The refresh time comes from the local clock at the moment of applying, not from the grid.
    m_lastGridRefreshTime.SetValue(now);

    std::int64_t next = 0;
    try {
        // A missing member gives 0. A value that cannot be read as an integer throws, and next
        // stays 0. Both cases clear the server's time below.
        next = Veltrix::Utils::JsonExtensions::ParseProperty<std::int64_t>(*grid, "nextGridTs", 0);
    } catch (const std::exception&) {
        LogUnusableGridEntry(Tag, GridOrigin::Downloaded, "\"nextGridTs\"", "is not a time",
                             "the next grid is asked for at the usual time");
    }
    // Only a time more than an hour ahead is kept. For example, with now at 1,000,000,000, a value
    // of 1,003,000,000 is cleared, while 1,010,000,000 is stored.
    if (next > now + OneHourMs) {
        m_nextGridRefreshTime.SetValue(next);
        Logger::VerboseT(Tag, "NextGridRefreshTime on {0}", LocalTime(next));
    } else {
        m_nextGridRefreshTime.Clear();
        Logger::VerboseT(Tag, "NextGridRefreshTime not valid");
    }
    Logger::DebugT(Tag, "Grid data parsed and saved to cache");
    // Listeners get the grid and the refresh time while GridLock is still held.
    OnFreshGridDataDownload(*grid, ToTimePoint(now));
    return true;
}

std::shared_ptr<const nlohmann::json> GridManager::ParseGrid(std::string_view text, GridOrigin origin)
{
    // The size and shape limits are checked before parsing; a text beyond them gets its reason
    // logged and is never parsed.
    if (const auto beyond = Gleamnet::Utils::JsonUtils::CheckLimits(text)) {
        LogUnusableGridData(Tag, origin, "it is beyond what a grid can be (" + *beyond + ")");
        return nullptr;
    }
    // With allow_exceptions false, bad JSON becomes a discarded value instead of an exception. The
    // object check then rejects it, along with arrays, strings and numbers.
    auto grid = std::make_shared<nlohmann::json>(nlohmann::json::parse(text, nullptr, false));
    if (!grid->is_object()) {
        LogUnusableGridData(Tag, origin, "it is not a JSON object");
        return nullptr;
    }
    return grid;
}

std::shared_ptr<const nlohmann::json> GridManager::GridJson() const
{
    // Readers take only m_stateMutex, not GridLock, so they do not wait behind a load or an answer
    // handled under GridLock. The shared pointer keeps a reader's grid valid after it is replaced.
    std::lock_guard lock(m_stateMutex);
    return m_gridJson;
}

bool GridManager::IsPackagedGrid() const
{
    std::lock_guard lock(m_stateMutex);
    // A null grid never counts as packaged, whatever origin is stored.
    return m_gridJson && m_gridOrigin == GridOrigin::Packaged;
}

GridOrigin GridManager::Origin() const
{
    std::lock_guard lock(m_stateMutex);
    return m_gridOrigin;
}

void GridManager::SetGridJson(std::shared_ptr<const nlohmann::json> grid, GridOrigin origin)
{
    std::lock_guard lock(m_stateMutex);
    m_gridJson = std::move(grid);
    // The grid and its origin change under one lock, so a reader never sees one without the other.
    m_gridOrigin = origin;
}

bool GridManager::IsGridReloading() const
{
    std::lock_guard lock(m_stateMutex);
    return m_isGridReloading;
}

void GridManager::SetIsGridReloading(bool value)
{
    std::lock_guard lock(m_stateMutex);
    m_isGridReloading = value;
}

std::shared_ptr<Data::AppData> GridManager::AppData() const
{
    std::lock_guard lock(m_stateMutex);
    return m_appData;
}

void GridManager::SetAppData(std::shared_ptr<Data::AppData> value)
{
    std::lock_guard lock(m_stateMutex);
    m_appData = std::move(value);
}

std::shared_ptr<Data::UserData> GridManager::UserData() const
{
    std::lock_guard lock(m_stateMutex);
    return m_userData;
}

void GridManager::SetUserData(std::shared_ptr<Data::UserData> value)
{
    std::lock_guard lock(m_stateMutex);
    m_userData = std::move(value);
}

std::string GridManager::ServerBaseUrl() const
{
    const auto appData = AppData();
    if (!appData)
        return {};
    // The order is development server, then the fallback when it is flagged and configured, then
    // the primary. Having no app data gives an empty text, which callers treat as no server
    // configured.
    if (m_isDevServerMode.Value())
        return appData->DevelopmentServerUrl();
    if (m_isFallbackServerActive.Value() && !appData->ServerFallbackUrl().empty())
        return appData->ServerFallbackUrl();
    return appData->ServerUrl();
}

// The device manager is looked up on every call, not stored.
std::shared_ptr<WinUtils::IDeviceManager> GridManager::Device() const { return WinUtils::DeviceManager::Current(); }

} // namespace Veltrix::Gleamnet::Promo::Grid

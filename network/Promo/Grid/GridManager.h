#pragma once

#include "network/Promo/Grid/GridOrigin.h"
#include "platform/WinUtils/Storage/IsolatedStorageProperty.h"
#include "platform/WinUtils/Web/RestResponse.h"

#include <boost/signals2/signal.hpp>
#include <nlohmann/json.hpp>

#include <chrono>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace Veltrix::WinUtils {
class IDeviceManager;
}
namespace Veltrix::Gleamnet::Data {
class AppData;
class UserData;
} // namespace Veltrix::Gleamnet::Data

namespace Veltrix::Gleamnet::Promo::Grid {

// Owner of the grid, the server configuration document: decides when a fresh copy is due
// (24 hours after the last one, 1 minute on the development platform, or earlier at the
// time the server named), posts the grid request, retries once on the other server when
// it fails, pings the primary server while on the fallback, keeps the last good body in
// "grid_cache.json", and hands the parsed document to consumers through two events.
//
// Threads: responses, the ping and Init's cache load run on pool threads; the other
// operations run on the caller's thread. One recursive lock (GridLock) serialises reload
// decisions, response handling and the cache load. The events are raised on the thread
// that applied or loaded the grid, while GridLock is held: handlers read their keys and
// hand any UI work to the UI thread without waiting for it.
//
// Bad server data never ends the process: a body that is not a JSON object, or that is
// larger or nested deeper than a grid can be (checked before it is parsed), keeps the
// previous grid, cache and refresh times and is logged. A cache like that is discarded
// with its refresh times, so the next check downloads a grid.
//
// With no grid server configured and no cache, Init loads the package's grid (the grid a
// new player gets) as it would load a cache: it raises OnGridDataLoad (Origin() tells it
// from a cached grid), is never cached or sent anywhere, and a downloaded grid replaces it.
// With a server, the package's grid stands in the same way when a reload ends without a
// grid and none was had before (a new player whose first request fails), or when no grid
// has come a while after the app's start asked for one (StandInUnlessGridWithin: a request
// that hangs); it stores no refresh time, so the next check asks the server again, and the
// server's answer, when it comes, replaces it.
//
// IsGridReloading is true from a reload's first request to its last answer, the retry on
// the other server included.
class GridManager : public std::enable_shared_from_this<GridManager> {
public:
    using PushData = std::map<std::string, std::string>;
    using TimePoint = std::chrono::system_clock::time_point;
    // (grid, time the grid was applied)
    using GridHandler = void(const nlohmann::json& grid, TimePoint gridTime);
    using ResponseCallback = void (GridManager::*)(const WinUtils::Web::RestResponse& response);

    static constexpr std::string_view Tag = "GridManager";
    static constexpr std::string_view DevServerModeKey = "IsDevelModeActive";
    static constexpr std::string_view FallbackServerActiveKey = "IsOnFallbackUrlSetting";
    static constexpr std::string_view LastGridRefreshTimeKey = "LastGridRefreshTime";
    static constexpr std::string_view NextGridRefreshTimeKey = "NextGridRefreshTime";

    // Calls every handler of a grid event: one that throws is logged and the later ones
    // still get the grid.
    struct HandlerGuard {
        using result_type = void;
        template <typename SlotIterator>
        void operator()(SlotIterator first, SlotIterator last) const
        {
            for (; first != last; ++first) {
                try {
                    static_cast<void>(*first);
                } catch (...) {
                    LogHandlerFailure(std::current_exception());
                }
            }
        }
    };
    using GridEvent = boost::signals2::signal<GridHandler, HandlerGuard>;

    // Raised once after Init when a cached grid exists, with the time it was applied; and
    // when the package's grid becomes the grid (time zero), at Init without a server or when
    // a reload ends without any grid.
    GridEvent OnGridDataLoad;
    // Raised after each applied download, with the time it was applied.
    GridEvent OnFreshGridDataDownload;

    // Loads the cache on a pool thread (discarding it after an app update); returns at once.
    void Init();

    // The launch arguments' form: a rewarded push (argument "reward") reloads at once.
    bool CheckAndReloadGridData(const PushData* pushData = nullptr);
    // Starts a grid request when one is due or `rewardedPush`; true when it did.
    bool CheckAndReloadGridData(bool rewardedPush, const std::optional<std::string>& pushId);
    // When there is still no grid `wait` from now on the clock (none cached, none
    // downloaded, none stood in after a failed reload), the package's grid stands in as
    // after a failed reload. Nothing once a grid has come, the manager is gone, or the
    // app's quit has ended the transfers. Any thread.
    void StandInUnlessGridWithin(std::chrono::milliseconds wait);
    // Reloads for a notification whose arguments mark a reward.
    void CheckForRewardedPush(const PushData* data);

    static bool IsRewardedPush(const PushData* data);
    static std::optional<std::string> ParsePushId(const PushData* data);

    // The current grid (a JSON object), or null.
    std::shared_ptr<const nlohmann::json> GridJson() const;
    // Whether the current grid is the package's (no server, nothing downloaded yet).
    bool IsPackagedGrid() const;
    // Where the current grid came from. A grid event's handler reads here where the grid
    // it was handed came from: the events are raised under GridLock, which every change of
    // the grid holds too.
    GridOrigin Origin() const;
    bool IsGridReloading() const;
    void SetIsGridReloading(bool value);
    // Whether requests go to the development back end ("IsDevelModeActive").
    bool IsDevelServerEnabled() const { return m_isDevServerMode.Value(); }
    void SetIsDevelServerEnabled(bool value) { m_isDevServerMode.SetValue(value); }

    std::shared_ptr<Data::AppData> AppData() const;
    void SetAppData(std::shared_ptr<Data::AppData> value);
    std::shared_ptr<Data::UserData> UserData() const;
    void SetUserData(std::shared_ptr<Data::UserData> value);

    // The base of the next request: development, fallback or primary (also while on the
    // fallback when no fallback base is configured).
    std::string ServerBaseUrl() const;
    std::shared_ptr<WinUtils::IDeviceManager> Device() const;

    // The request's address and body, as sent.
    WinUtils::Web::Url PrepareGridRequestUrl(bool rewardedPush, const std::optional<std::string>& pushId) const;
    std::string PrepareGridRequestBody() const;

    // Applies a grid body: parses it, caches it, stores the refresh times and raises
    // OnFreshGridDataDownload. False when the body is empty, beyond the document limits
    // or not a JSON object.
    bool ApplyNewGridData(const std::optional<std::string>& gridData);

private:
    // Posts a grid request, marking the grid as reloading; false when none could be made.
    bool RequestGrid(bool rewardedPush, const std::optional<std::string>& pushId, ResponseCallback callback);
    void OnGridResponse(const WinUtils::Web::RestResponse& response);
    bool RetryOnOtherServer(const WinUtils::Web::RestResponse& response);
    // Ends the reload when the request was stopped here, not answered; true then.
    bool EndedHere(const WinUtils::Web::RestResponse& response);
    void OnGridResponseAlternateServerRetry(const WinUtils::Web::RestResponse& response);
    // Ends a reload: applies the grid text it got, if any; with no grid at all, the
    // package's stands in.
    void EndReload(const std::optional<std::string>& gridData);
    void CheckIfPrimaryServerAlive();
    void PingResponseReady(const WinUtils::Web::RestResponse& response);
    bool IsGridRefreshTime(std::int64_t lastGridTimeMs, std::optional<std::int64_t> nextGridTimeMs) const;
    void LoadGridData();
    // True when a cached grid was loaded.
    bool LoadGridDataInternal();
    // The package's grid becomes the grid: without a grid server, or while no server has
    // given one (none downloaded, none cached); never once the app's quit has ended the
    // transfers. `serverState` says, for the log, why a configured server's grid is missing.
    void LoadPackagedGrid(std::string_view serverState = "gave no grid");
    // The wait of StandInUnlessGridWithin has passed.
    void StandInForMissingGrid(std::chrono::milliseconds waited);
    void DeleteGridData();
    void SetGridJson(std::shared_ptr<const nlohmann::json> grid, GridOrigin origin);
    // The grid text parsed, or null (logged) when it is beyond the document limits or not
    // a JSON object.
    static std::shared_ptr<const nlohmann::json> ParseGrid(std::string_view text, GridOrigin origin);
    // A failed grid request, as one warning with its reason (the failure's or the status).
    static void LogResponseFailure(const WinUtils::Web::RestResponse& response);
    static bool Succeeded(const WinUtils::Web::RestResponse& response);
    static void LogHandlerFailure(std::exception_ptr failure);

    mutable std::recursive_mutex GridLock;
    // Guards the members below that other threads read without taking GridLock.
    mutable std::mutex m_stateMutex;
    std::shared_ptr<const nlohmann::json> m_gridJson;
    GridOrigin m_gridOrigin = GridOrigin::Downloaded;
    std::shared_ptr<Data::AppData> m_appData;
    std::shared_ptr<Data::UserData> m_userData;
    bool m_isGridReloading = false;

    WinUtils::Storage::IsolatedStorageProperty<bool> m_isDevServerMode{std::string(DevServerModeKey), false};
    WinUtils::Storage::IsolatedStorageProperty<bool> m_isFallbackServerActive{std::string(FallbackServerActiveKey), false};
    WinUtils::Storage::IsolatedStorageProperty<std::int64_t> m_lastGridRefreshTime{std::string(LastGridRefreshTimeKey), 0};
    WinUtils::Storage::IsolatedStorageProperty<std::optional<std::int64_t>> m_nextGridRefreshTime{std::string(NextGridRefreshTimeKey), std::nullopt};
};

} // namespace Veltrix::Gleamnet::Promo::Grid

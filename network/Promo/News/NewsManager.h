#pragma once

#include "network/Promo/News/News.h"
#include "platform/WinUtils/Storage/IsolatedStorageProperty.h"

#include <boost/signals2/connection.hpp>
#include <boost/signals2/signal.hpp>
#include <nlohmann/json.hpp>

#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace Veltrix::Gleamnet::Data {
class AppData;
class AppSession;
} // namespace Veltrix::Gleamnet::Data
namespace Veltrix::Gleamnet::Promo::Grid {
class GridManager;
}

namespace Veltrix::Gleamnet::Promo::News {

// The grid's news item: picks it out of each grid, decides whether it may be shown (age
// of the grid, the advertised app installed, connectivity, shown before, first session),
// announces it, records when it was shown, and when its page closes calls the item's
// close address (only an http(s) one) with three timings.
//
// Threads: grid events arrive on pool threads, OnNewsOpen and OnNewsClose on the UI
// thread; one process-wide lock guards the state. The events are raised on the calling
// thread, after the lock is released. The app context sets the services and calls Init on
// the UI thread at start-up; LastShownTimestamp may be read and written from any thread.
class NewsManager : public std::enable_shared_from_this<NewsManager> {
public:
    static constexpr std::string_view Tag = "NewsManager";
    static constexpr std::chrono::milliseconds ExpirationTime = std::chrono::hours(24 * 6);

    NewsManager();
    ~NewsManager();

    // Milliseconds since the Unix epoch; 0 when no news item was shown.
    static std::int64_t LastShownTimestamp();
    static void SetLastShownTimestamp(std::int64_t value);

    const std::shared_ptr<Data::AppData>& AppData() const { return m_appData; }
    void SetAppData(std::shared_ptr<Data::AppData> value) { m_appData = std::move(value); }
    const std::shared_ptr<Data::AppSession>& AppSession() const { return m_appSession; }
    void SetAppSession(std::shared_ptr<Data::AppSession> value) { m_appSession = std::move(value); }
    const std::shared_ptr<Grid::GridManager>& GridManager() const { return m_gridManager; }
    void SetGridManager(std::shared_ptr<Grid::GridManager> value) { m_gridManager = std::move(value); }

    // Clears everything after an app update and follows the grid from now on.
    void Init();

    // The news page is on screen / was closed. UI thread.
    void OnNewsOpen();
    void OnNewsClose();
    // Forgets the item (and with removeSettings the stored shown flag and time).
    void Clear(bool removeSettings = false);

    bool IsNewsReady() const;
    bool IsNewsPending() const;
    // The current item as the grid gave it; null when there is none.
    nlohmann::json NewsData() const;
    std::optional<std::string> NewsUri() const;

    // (the item or null, its page address or none): ready with an address; no address
    // when the item went away or is not ready.
    boost::signals2::signal<void(const nlohmann::json& news, const std::optional<std::string>& content)> OnNewsReady;
    // (the item) while its page address is prepared; null when that ended.
    boost::signals2::signal<void(const nlohmann::json& news)> OnNewsPending;

    // The item step, for a grid applied at `gridTime`; `freshGrid` for a download.
    void InitNewsData(const nlohmann::json& grid, std::chrono::system_clock::time_point gridTime, bool freshGrid);

private:
    bool IsValid(const News& news, std::chrono::system_clock::time_point gridTime) const;
    void OnNewSession();
    bool UsingDevelPlatform() const;
    bool IsFirstSession() const;

    static std::recursive_mutex& Lock();

    std::shared_ptr<Data::AppData> m_appData;
    std::shared_ptr<Data::AppSession> m_appSession;
    std::shared_ptr<Grid::GridManager> m_gridManager;

    // Guarded by Lock().
    bool m_isNewsReady = false;
    bool m_isNewsPending = false;
    nlohmann::json m_newsJson;
    std::optional<News> m_news;
    std::optional<std::string> m_newsUri;
    std::int64_t m_newsShownMs = 0;
    std::int64_t m_startedPreloadingMs = 0;
    std::int64_t m_finishedPreloadingMs = 0;

    boost::signals2::scoped_connection m_newSessionConnection;
    boost::signals2::scoped_connection m_gridLoadConnection;
    boost::signals2::scoped_connection m_freshGridConnection;
    WinUtils::Storage::IsolatedStorageProperty<bool> m_newsShown{"newsShown", false};
    WinUtils::Storage::IsolatedStorageProperty<std::int64_t> m_lastShown{"newslastShownTs", 0};
};

} // namespace Veltrix::Gleamnet::Promo::News

#pragma once

#include <boost/signals2/signal.hpp>
#include <nlohmann/json.hpp>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>

namespace Veltrix::Gleamnet::Data {
class AppData;
class AppSession;
} // namespace Veltrix::Gleamnet::Data
namespace Veltrix::Gleamnet::Promo::Grid {
class GridManager;
}

namespace Veltrix::Gleamnet::Promo::News {

// News items from the grid. So far: the stored time the last news item was shown, which
// grid requests report, and the services the app context hands over before Init; picking
// the item out of each grid comes with the news page.
//
// The app context sets the services and calls Init on the UI thread at start-up;
// LastShownTimestamp may be read and written from any thread.
class NewsManager {
public:
    // Milliseconds since the Unix epoch; 0 when no news item was shown.
    static std::int64_t LastShownTimestamp();
    static void SetLastShownTimestamp(std::int64_t value);

    const std::shared_ptr<Data::AppData>& AppData() const { return m_appData; }
    void SetAppData(std::shared_ptr<Data::AppData> value) { m_appData = std::move(value); }
    const std::shared_ptr<Data::AppSession>& AppSession() const { return m_appSession; }
    void SetAppSession(std::shared_ptr<Data::AppSession> value) { m_appSession = std::move(value); }
    const std::shared_ptr<Grid::GridManager>& GridManager() const { return m_gridManager; }
    void SetGridManager(std::shared_ptr<Grid::GridManager> value) { m_gridManager = std::move(value); }

    // Nothing to set up yet: no news item is read from the grid.
    void Init() {}

    // The news page is on screen / was closed. Nothing to note yet: the shown time is
    // recorded once news items are read from the grid.
    void OnNewsOpen() {}
    void OnNewsClose() {}

    // A news item is ready: (the item, its page address or none). Raised on the thread
    // that read the grid.
    boost::signals2::signal<void(const nlohmann::json& news, const std::optional<std::string>& content)> OnNewsReady;

private:
    std::shared_ptr<Data::AppData> m_appData;
    std::shared_ptr<Data::AppSession> m_appSession;
    std::shared_ptr<Grid::GridManager> m_gridManager;
};

} // namespace Veltrix::Gleamnet::Promo::News

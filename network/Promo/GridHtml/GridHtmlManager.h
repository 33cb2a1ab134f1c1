#pragma once

#include "network/Promo/Grid/GridOrigin.h"

#include <boost/signals2/connection.hpp>
#include <boost/signals2/signal.hpp>
#include <nlohmann/json.hpp>

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace Veltrix::Gleamnet::Data {
class AppData;
}
namespace Veltrix::Gleamnet::Promo::Grid {
class GridManager;
}

namespace Veltrix::Gleamnet::Promo::GridHtml {

// The grid's promotion page and the image of the button that opens it: takes the page
// address and the button image address from each grid, downloads the image once
// (only from an http(s) address, at most MaxButtonImageBytes, only from a 2xx reply, only
// a body that decodes as a picture) into "grid_button.png", and raises OnGridHtmlReady
// whenever the pair changes. Without a usable picture no button image is published.
//
// Threads: grid events arrive on pool threads; the download runs on the pool. One lock
// guards the pair and the cache file. The app context sets the services and calls Init
// on the UI thread at start-up.
class GridHtmlManager : public std::enable_shared_from_this<GridHtmlManager> {
public:
    static constexpr std::string_view Tag = "GridHtmlManager";
    static constexpr std::uint64_t MaxButtonImageBytes = 1024 * 1024;

    const std::shared_ptr<Data::AppData>& AppData() const { return m_appData; }
    void SetAppData(std::shared_ptr<Data::AppData> value) { m_appData = std::move(value); }
    const std::shared_ptr<Grid::GridManager>& GridManager() const { return m_gridManager; }
    void SetGridManager(std::shared_ptr<Grid::GridManager> value) { m_gridManager = std::move(value); }

    // Deletes the cached image after an app update and follows the grid from now on.
    void Init();

    std::optional<std::string> GridHtmlUri() const;
    std::optional<std::string> GridButtonUri() const;

    // A promotion page is ready: (page address, button image address or none). Raised on
    // the thread that read the grid or downloaded the image; both are empty after the
    // cache was deleted.
    boost::signals2::signal<void(const std::string& page, const std::optional<std::string>& buttonImage)> OnGridHtmlReady;

    // The grid step. A grid loaded at start (`origin` not Downloaded) takes the cached button
    // image; a server's grid that lacks the page or its button is warned of.
    void InitGridViewData(const nlohmann::json& grid, Grid::GridOrigin origin);

private:
    // `generation`: that of the grid that asked for the image.
    void DownloadButton(const std::string& page, const std::string& imageUrl, std::uint64_t generation);
    // With a generation, only while no later grid was read.
    void Publish(const std::optional<std::string>& page, const std::optional<std::string>& button,
                 std::optional<std::uint64_t> generation = std::nullopt);
    void DeleteCache(std::optional<std::uint64_t> generation = std::nullopt);

    std::shared_ptr<Data::AppData> m_appData;
    std::shared_ptr<Grid::GridManager> m_gridManager;

    mutable std::recursive_mutex m_lock;
    std::optional<std::string> m_gridHtmlUri;
    std::optional<std::string> m_gridButtonUri;
    // Counts the grids read: a download that a later grid overtook is dropped.
    std::uint64_t m_generation = 0;
    boost::signals2::scoped_connection m_gridLoadConnection;
    boost::signals2::scoped_connection m_freshGridConnection;
};

} // namespace Veltrix::Gleamnet::Promo::GridHtml

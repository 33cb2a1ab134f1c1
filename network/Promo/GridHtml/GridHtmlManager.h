#pragma once

#include <boost/signals2/signal.hpp>

#include <memory>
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

// The grid's promotion page and the image of the button that opens it. So far only the
// services the app context hands over before Init; reading the page and caching the
// button image come with the promotion page.
//
// The app context sets the services and calls Init on the UI thread at start-up.
class GridHtmlManager {
public:
    static constexpr std::string_view Tag = "GridHtmlManager";

    const std::shared_ptr<Data::AppData>& AppData() const { return m_appData; }
    void SetAppData(std::shared_ptr<Data::AppData> value) { m_appData = std::move(value); }
    const std::shared_ptr<Grid::GridManager>& GridManager() const { return m_gridManager; }
    void SetGridManager(std::shared_ptr<Grid::GridManager> value) { m_gridManager = std::move(value); }

    // Nothing to set up yet: no page is read from the grid.
    void Init() {}

    // A promotion page is ready: (page address, button image address or none). Raised on
    // the thread that read the grid.
    boost::signals2::signal<void(const std::string& page, const std::optional<std::string>& buttonImage)> OnGridHtmlReady;

private:
    std::shared_ptr<Data::AppData> m_appData;
    std::shared_ptr<Grid::GridManager> m_gridManager;
};

} // namespace Veltrix::Gleamnet::Promo::GridHtml

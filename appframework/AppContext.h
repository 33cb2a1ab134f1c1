#pragma once

#include <memory>
#include <string_view>

namespace Veltrix::Gleamnet::Analytics::BigQuery {
class BigQueryTracker;
}
namespace Veltrix::Gleamnet::Data {
class AppData;
class EventingAppSession;
} // namespace Veltrix::Gleamnet::Data
namespace Veltrix::Gleamnet::Promo::Grid {
class GridManager;
}

namespace Veltrix::Core {

// The holder of the app-wide service objects of the network library and the app
// framework. So far it only holds the services the analytics tracker is wired to; their
// creation and start, resume and suspend hooks come with the app's start-up.
// Set up on the UI thread before the services start; read-only afterwards.
class AppContext {
public:
    static constexpr std::string_view Tag = "AppContext";

    const std::shared_ptr<Gleamnet::Data::AppData>& AppData() const { return m_appData; }
    void SetAppData(std::shared_ptr<Gleamnet::Data::AppData> value) { m_appData = std::move(value); }
    const std::shared_ptr<Gleamnet::Data::EventingAppSession>& AppSession() const { return m_appSession; }
    void SetAppSession(std::shared_ptr<Gleamnet::Data::EventingAppSession> value) { m_appSession = std::move(value); }
    const std::shared_ptr<Gleamnet::Analytics::BigQuery::BigQueryTracker>& BigQueryTracker() const { return m_bigQueryTracker; }
    void SetBigQueryTracker(std::shared_ptr<Gleamnet::Analytics::BigQuery::BigQueryTracker> value) { m_bigQueryTracker = std::move(value); }
    const std::shared_ptr<Gleamnet::Promo::Grid::GridManager>& GridManager() const { return m_gridManager; }
    void SetGridManager(std::shared_ptr<Gleamnet::Promo::Grid::GridManager> value) { m_gridManager = std::move(value); }

private:
    std::shared_ptr<Gleamnet::Data::AppData> m_appData;
    std::shared_ptr<Gleamnet::Data::EventingAppSession> m_appSession;
    std::shared_ptr<Gleamnet::Analytics::BigQuery::BigQueryTracker> m_bigQueryTracker;
    std::shared_ptr<Gleamnet::Promo::Grid::GridManager> m_gridManager;
};

} // namespace Veltrix::Core

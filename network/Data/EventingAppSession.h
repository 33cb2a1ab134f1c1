#pragma once

#include "network/Data/AppSession.h"

#include <nlohmann/json.hpp>

#include <memory>
#include <optional>

namespace Veltrix::Gleamnet::Analytics::BigQuery {
class BigQueryTracker;
}
namespace Veltrix::Gleamnet::Analytics::Google {
class GoogleAnalyticsTracker;
}
namespace Veltrix::Gleamnet::Promo::Grid {
class GridManager;
}

namespace Veltrix::Gleamnet::Data {

// The session clock that also reports "session"/"new-session" for every new session
// (the first start of an installation counts as one) and "session"/"first-run" once per
// installation, when a grid says "firstInstall". Set the three collaborators, then Init
// (after the grid manager's Init). Any thread; grid handlers run on the thread that
// applied the grid.
class EventingAppSession : public AppSession, public std::enable_shared_from_this<EventingAppSession> {
public:
    std::optional<bool> IsFirstInstall() const;

    const std::shared_ptr<Promo::Grid::GridManager>& GridManager() const { return m_gridManager; }
    void SetGridManager(std::shared_ptr<Promo::Grid::GridManager> value) { m_gridManager = std::move(value); }
    const std::shared_ptr<Analytics::BigQuery::BigQueryTracker>& BqTracker() const { return m_bqTracker; }
    void SetBqTracker(std::shared_ptr<Analytics::BigQuery::BigQueryTracker> value) { m_bqTracker = std::move(value); }
    const std::shared_ptr<Analytics::Google::GoogleAnalyticsTracker>& GaTracker() const { return m_gaTracker; }
    void SetGaTracker(std::shared_ptr<Analytics::Google::GoogleAnalyticsTracker> value) { m_gaTracker = std::move(value); }

    void AddNewSessionEvent(Milliseconds prevSessionDuration);
    void OnGridLoad(const nlohmann::json& gridData);
    // Reports "first-run" unless it was reported before; true when it reported it.
    bool TryAddFirstInstallEvent();

protected:
    void AfterInit() override;
    void CreateNewSession(std::int64_t toTime) override;

private:
    std::optional<bool> m_isFirstInstall;
    std::shared_ptr<Promo::Grid::GridManager> m_gridManager;
    std::shared_ptr<Analytics::BigQuery::BigQueryTracker> m_bqTracker;
    std::shared_ptr<Analytics::Google::GoogleAnalyticsTracker> m_gaTracker;
    boost::signals2::scoped_connection m_gridConnection;
    WinUtils::Storage::IsolatedStorageProperty<bool> m_firstInstallReportedPref{"GN.AppSession.FirstInstall.Reported", false};
};

} // namespace Veltrix::Gleamnet::Data

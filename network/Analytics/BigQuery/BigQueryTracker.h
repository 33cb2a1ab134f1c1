#pragma once

#include "network/Analytics/BigQuery/BigQueryEventFactory.h"

#include <boost/signals2/connection.hpp>
#include <nlohmann/json.hpp>

#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>

namespace Veltrix::Gleamnet::Data {
class AppSession;
}
namespace Veltrix::Gleamnet::Promo::Grid {
class GridManager;
}

namespace Veltrix::Gleamnet::Analytics::BigQuery {

class BigQueryWorker;

// The front end of the back-end analytics event queue: keeps only events of the groups the
// grid lists as active ("activeEventGroups") unless forced, builds their records (stamped
// with the grid's "rewardedPushRequest") and hands them to the worker, and decides when
// the queue is uploaded (under the grid's "reportingId").
//
// Held by a shared_ptr. Set the grid manager, worker and app session, then Init (after the
// worker's Init).
// Events reported before Init are dropped and logged. Any thread: reports only build the
// record and post it; the grid's values are replaced on the thread that applied the grid.
class BigQueryTracker : public std::enable_shared_from_this<BigQueryTracker> {
public:
    static constexpr std::string_view Tag = "BigQueryTracker";
    static constexpr std::int32_t MinPendingEventsToSend = 10;

    virtual ~BigQueryTracker();

    void SetGridManager(std::shared_ptr<Promo::Grid::GridManager> gridManager);
    void SetBigQueryWorker(std::shared_ptr<BigQueryWorker> worker);
    void SetAppSession(std::shared_ptr<Data::AppSession> appSession);

    // Reads the current grid, if any, and follows every one loaded from the cache or downloaded.
    void Init();
    void OnGridLoad(const nlohmann::json& gridData);
    bool IsGroupActive(const std::string& groupId) const;

    std::optional<std::string> ReportingId() const;
    bool PushedGrid() const;

    // A duration as an event's elapsed time: whole milliseconds, saturated to the 32-bit range.
    static std::int32_t ElapsedMs(std::chrono::milliseconds duration);

    // One event stamped with `sessionId`; `elapsedTime` in milliseconds. Unless
    // forceActive, an event of a group the grid does not list as active is dropped.
    virtual void AddEvent(const std::string& groupId, const std::string& eventId, std::int32_t sessionId,
                          std::optional<std::int32_t> elapsedTime, const std::string& param1, const std::string& param2,
                          std::optional<std::int64_t> param3, std::optional<std::int64_t> param4,
                          const std::string& param5, const std::string& customData, bool forceActive);
    // The same, stamped with the app session's number and without elapsed time.
    void AddEvent(const std::string& groupId, const std::string& eventId, const std::string& param1,
                  const std::string& param2, std::optional<std::int64_t> param3, std::optional<std::int64_t> param4,
                  const std::string& param5, const std::string& customData, bool forceActive);
    Database::BigQueryEvent CreateEvent(const std::string& groupId, const std::string& eventId, std::int32_t sessionId,
                                        std::optional<std::int32_t> elapsedTime, const std::string& param1,
                                        const std::string& param2, std::optional<std::int64_t> param3,
                                        std::optional<std::int64_t> param4, const std::string& param5,
                                        const std::string& customData) const;
    void AddEvent(std::shared_ptr<Database::BigQueryEvent> bqe);

    // Group "gc", forced; ("offers-int", "debug") is not reported.
    void AddCurrencyEvent(const std::string& eventId, const std::string& itemId, const std::string& currencyId,
                          std::int32_t amount, std::int32_t balance);

    // Starts an upload of the queued events; true when one was started. With fewer than
    // MinPendingEventsToSend stored events (unless forceNotEnough) nothing is sent. Without
    // a grid (unless forceNoGrid) the events wait for it: the upload starts when the grid
    // comes.
    virtual bool SendEventsToBackend(bool forceNotEnough, bool forceNoGrid);

private:
    std::int32_t CurrentSessionId() const;

    mutable std::mutex m_mutex;
    std::optional<std::string> m_reportingId;
    bool m_pushedGrid = false;
    std::set<std::string> m_activeGroupIds;
    bool m_initialized = false;
    // A send that waits for the grid: whether any of the sends asked for forceNotEnough.
    std::optional<bool> m_sendAwaitingGrid;

    // The session owns this tracker (it reports its new sessions here): a shared_ptr back
    // would keep both alive for ever.
    std::weak_ptr<Data::AppSession> m_appSession;
    std::shared_ptr<Promo::Grid::GridManager> m_gridManager;
    std::shared_ptr<BigQueryWorker> m_worker;
    BigQueryEventFactory m_factory;
    boost::signals2::scoped_connection m_gridLoadConnection;
    boost::signals2::scoped_connection m_freshGridConnection;
};

} // namespace Veltrix::Gleamnet::Analytics::BigQuery

#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace Veltrix::Gleamnet::Analytics::BigQuery {

// The front end of the back-end analytics event queue.
//
// Only the entry points the app session calls exist so far; the event queue behind them
// (its database, upload and grid filter) is still to be written, so AddEvent records
// nothing yet and SendEventsToBackend starts no upload. Any thread.
class BigQueryTracker {
public:
    static constexpr std::string_view Tag = "BigQueryTracker";

    virtual ~BigQueryTracker() = default;

    // One event stamped with `sessionId`; `elapsedTime` in milliseconds. Unless
    // forceActive, an event of a group the grid does not list as active is dropped.
    virtual void AddEvent(const std::string& groupId, const std::string& eventId, std::int32_t sessionId,
                          std::optional<std::int32_t> elapsedTime, const std::string& param1, const std::string& param2,
                          std::optional<std::int64_t> param3, std::optional<std::int64_t> param4,
                          const std::string& param5, const std::string& customData, bool forceActive);

    // Starts an upload of the queued events; true when one was started.
    virtual bool SendEventsToBackend(bool forceNotEnough, bool forceNoGrid);
};

} // namespace Veltrix::Gleamnet::Analytics::BigQuery

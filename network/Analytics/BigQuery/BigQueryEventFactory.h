#pragma once

#include "network/Analytics/BigQuery/Database/BigQueryEvent.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <string>

namespace Veltrix::Gleamnet::Analytics::BigQuery {

// Builds the JSON record of one analytics event. Members in this order, written without
// blanks: "wifi", "jb", "rp", "rts", "rtzo", "sid", ["res"], "gid", "eid", ["p1"],
// ["p2"], ["p3"], ["p4"], ["p5"], ["data"]; the bracketed ones only when given (texts
// only when not empty). Any thread.
class BigQueryEventFactory {
public:
    // The network state (2 fast, 1 any, 0 none), the time and the local time zone's offset
    // are taken from the device and the clock.
    Database::BigQueryEvent CreateEvent(bool rooted, bool pushedGrid, std::int32_t sessionId,
                                        std::optional<std::int32_t> elapsedTime, const std::string& groupId,
                                        const std::string& eventId, const std::string& param1, const std::string& param2,
                                        std::optional<std::int64_t> param3, std::optional<std::int64_t> param4,
                                        const std::string& param5, const std::string& customData) const;

    // Throws ArgumentNullException (parameter "groupdId" or "eventId") for an empty id.
    Database::BigQueryEvent CreateEvent(std::int32_t network, bool rooted, bool pushedGrid, std::int64_t timestamp,
                                        std::int32_t timeZoneOffset, std::int32_t sessionId,
                                        std::optional<std::int32_t> elapsedTime, const std::string& groupId,
                                        const std::string& eventId, const std::string& param1, const std::string& param2,
                                        std::optional<std::int64_t> param3, std::optional<std::int64_t> param4,
                                        const std::string& param5, const std::string& customData) const;

    nlohmann::ordered_json CreateEventData(std::int32_t network, bool rooted, bool pushedGrid, std::int64_t timestamp,
                                           std::int32_t timeZoneOffset, std::int32_t sessionId,
                                           std::optional<std::int32_t> elapsedTime, const std::string& groupId,
                                           const std::string& eventId, const std::string& param1,
                                           const std::string& param2, std::optional<std::int64_t> param3,
                                           std::optional<std::int64_t> param4, const std::string& param5,
                                           const std::string& customData) const;

    // The local time zone's offset from UTC at `timestamp` (ms since the epoch), in ms.
    static std::int32_t TimeZoneOffsetMs(std::int64_t timestamp);
};

} // namespace Veltrix::Gleamnet::Analytics::BigQuery

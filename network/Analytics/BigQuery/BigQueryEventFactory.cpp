/*
 * Turns one analytics event's fields into a compact JSON text held in a BigQueryEvent. The short
 * CreateEvent reads the network state, wall time and zone offset, then calls the full one. The
 * full CreateEvent serialises CreateEventData, whose ordered_json keeps members in the order they
 * are assigned.
 */
#include "network/Analytics/BigQuery/BigQueryEventFactory.h"

#include "platform/Parlora/Events/EventParamsKeys.h"
#include "platform/WinUtils/DeviceManager.h"
#include "platform/WinUtils/IDeviceManager.h"
#include "platform/WinUtils/Utils/Assert.h"
#include "runtime/clock/Clock.h"

#include <ctime>

namespace Veltrix::Gleamnet::Analytics::BigQuery {

using Database::BigQueryEvent;
using WinUtils::Utils::Assert;
using Keys = Parlora::Events::EventParamsKeys;

namespace {

std::int32_t NetworkState(WinUtils::IDeviceManager& device)
{
    // Fast connection is tested first, so it yields 2 even though the network is also available.
    if (device.FastInternetConnection())
        return 2;
    return device.IsNetworkAvaliable() ? 1 : 0;
}

void PutText(nlohmann::ordered_json& record, const char* key, const std::string& value)
{
    // Empty texts are left out entirely rather than written as "".
    if (!value.empty())
        record[key] = value;
}

} // namespace

std::int32_t BigQueryEventFactory::TimeZoneOffsetMs(std::int64_t timestamp)
{
    // The millisecond timestamp is truncated to whole seconds. localtime_r works on the caller's
    // own tm, so concurrent calls do not share a buffer.
    const std::time_t seconds = static_cast<std::time_t>(timestamp / 1000);
    std::tm local{};
    // If the local time cannot be computed, the offset falls back to 0.
    if (!localtime_r(&seconds, &local))
        return 0;
    // tm_gmtoff is seconds east of UTC. For UTC+2 that is 7200, giving 7200000 ms, and a zone west
    // of UTC gives a negative value.
    return static_cast<std::int32_t>(local.tm_gmtoff * 1000);
}

BigQueryEvent BigQueryEventFactory::CreateEvent(bool rooted, bool pushedGrid, std::int32_t sessionId,
                                                std::optional<std::int32_t> elapsedTime, const std::string& groupId,
                                                const std::string& eventId, const std::string& param1,
                                                const std::string& param2, std::optional<std::int64_t> param3,
                                                std::optional<std::int64_t> param4, const std::string& param5,
                                                const std::string& customData) const
{
    const std::int32_t network = NetworkState(*WinUtils::DeviceManager::Current());
    const std::int64_t timestamp = Runtime::Clock::Current()->WallTimeMs();
    return CreateEvent(network, rooted, pushedGrid, timestamp, TimeZoneOffsetMs(timestamp), sessionId, elapsedTime,
                       groupId, eventId, param1, param2, param3, param4, param5, customData);
}

BigQueryEvent BigQueryEventFactory::CreateEvent(std::int32_t network, bool rooted, bool pushedGrid,
                                                std::int64_t timestamp, std::int32_t timeZoneOffset,
                                                std::int32_t sessionId, std::optional<std::int32_t> elapsedTime,
                                                const std::string& groupId, const std::string& eventId,
                                                const std::string& param1, const std::string& param2,
                                                std::optional<std::int64_t> param3, std::optional<std::int64_t> param4,
                                                const std::string& param5, const std::string& customData) const
{
    BigQueryEvent event;
    // dump(-1) writes no indentation or blanks, and false leaves non-ASCII text unescaped. The
    // replace handler writes U+FFFD for invalid UTF-8 instead of throwing.
    event.Data = CreateEventData(network, rooted, pushedGrid, timestamp, timeZoneOffset, sessionId, elapsedTime, groupId,
                                 eventId, param1, param2, param3, param4, param5, customData)
                     .dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
    return event;
}

nlohmann::ordered_json BigQueryEventFactory::CreateEventData(
    std::int32_t network, bool rooted, bool pushedGrid, std::int64_t timestamp, std::int32_t timeZoneOffset,
    std::int32_t sessionId, std::optional<std::int32_t> elapsedTime, const std::string& groupId,
    const std::string& eventId, const std::string& param1, const std::string& param2, std::optional<std::int64_t> param3,
    std::optional<std::int64_t> param4, const std::string& param5, const std::string& customData) const
{
    // Both ids are checked before any member is built.
    Assert::HasText(groupId, "groupdId");
    Assert::HasText(eventId, "eventId");
    // ordered_json keeps insertion order, so the order of the assignments below is the order in
    // the text.
    nlohmann::ordered_json record;
    record[Keys::WIFI] = network;
    record[Keys::JB] = rooted;
    record[Keys::RP] = pushedGrid;
    record[Keys::RTS] = timestamp;
    record["rtzo"] = timeZoneOffset;
    record["sid"] = sessionId;
    // Optional numbers are left out only when absent. A present 0 is still written, for example
    // "p3":0, unlike an empty text.
    if (elapsedTime)
        record[Keys::RES] = *elapsedTime;
    record[Keys::GID] = groupId;
    record[Keys::EID] = eventId;
    PutText(record, Keys::P1, param1);
    PutText(record, Keys::P2, param2);
    if (param3)
        record[Keys::P3] = *param3;
    if (param4)
        record[Keys::P4] = *param4;
    PutText(record, Keys::P5, param5);
    PutText(record, Keys::DATA, customData);
    return record;
}

} // namespace Veltrix::Gleamnet::Analytics::BigQuery

#pragma once

#include <nlohmann/json.hpp>

#include <chrono>
#include <cstdint>
#include <optional>
#include <string_view>

namespace Runtime::NotificationState {

// The JSON text stored under `key` in the local settings; none when absent, unreadable or
// when no settings store can be opened (logged).
std::optional<nlohmann::json> Load(std::string_view key);
// Stores `state` under `key`; a failing store is logged and the state stays in memory.
void Save(std::string_view key, const nlohmann::json& state);

inline std::int64_t ToMs(std::chrono::system_clock::time_point time)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(time.time_since_epoch()).count();
}
inline std::chrono::system_clock::time_point FromMs(std::int64_t ms)
{
    return std::chrono::system_clock::time_point(std::chrono::milliseconds(ms));
}

} // namespace Runtime::NotificationState

#pragma once

#include <nlohmann/json.hpp>

#include <optional>
#include <string_view>

namespace Veltrix::Gleamnet::Utils {

class JsonUtils {
public:
    JsonUtils() = delete;

    // The member `key` of the object `json` as an array: an array as it is, any other
    // single value wrapped in a one-element array; none when the member is missing or null
    // or `json` is not an object.
    static std::optional<nlohmann::json> GetArray(const nlohmann::json& json, std::string_view key);
};

} // namespace Veltrix::Gleamnet::Utils

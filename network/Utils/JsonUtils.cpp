#include "network/Utils/JsonUtils.h"

namespace Veltrix::Gleamnet::Utils {

std::optional<nlohmann::json> JsonUtils::GetArray(const nlohmann::json& json, std::string_view key)
{
    if (!json.is_object())
        return std::nullopt;
    const auto it = json.find(key);
    if (it == json.end() || it->is_null())
        return std::nullopt;
    if (it->is_array())
        return *it;
    return nlohmann::json::array({*it});
}

} // namespace Veltrix::Gleamnet::Utils

/*
 * Checks server JSON text against size and nesting limits before it is parsed, and reads an
 * object's member in place as a list.
 */
#include "network/Utils/JsonUtils.h"

namespace Veltrix::Gleamnet::Utils {

std::optional<std::string> JsonUtils::CheckLimits(std::string_view text, std::size_t maxBytes, std::size_t maxDepth)
{
    if (text.size() > maxBytes)
        return std::to_string(text.size()) + " bytes, more than " + std::to_string(maxBytes);
    std::size_t depth = 0;
    bool inString = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            if (c == '\\')
                ++i; // an escaped character never ends the string
            else if (c == '"')
                inString = false;
            continue;
        }
        if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > maxDepth)
                return "arrays and objects nested deeper than " + std::to_string(maxDepth) + " levels";
        } else if ((c == ']' || c == '}') && depth > 0) {
            --depth;
        }
    }
    return std::nullopt;
}

std::optional<std::span<const nlohmann::json>> JsonUtils::GetArray(const nlohmann::json& json, std::string_view key)
{
    if (!json.is_object())
        return std::nullopt;
    const auto it = json.find(key);
    if (it == json.end() || it->is_null())
        return std::nullopt;
    if (it->is_array())
        return std::span<const nlohmann::json>(it->get_ref<const nlohmann::json::array_t&>());
    // Any value that is neither null nor an array, such as a lone object, becomes a one-element
    // span over the member itself.
    return std::span<const nlohmann::json>(&*it, 1);
}

} // namespace Veltrix::Gleamnet::Utils

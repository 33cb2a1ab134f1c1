#pragma once

#include <nlohmann/json.hpp>

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace Veltrix::Gleamnet::Utils {

class JsonUtils {
public:
    JsonUtils() = delete;

    // Limits of a server document read whole (the grid and its cache). Copying, comparing
    // or writing out a JSON value recurses once per level of nesting, so a document nested
    // tens of thousands of levels deep would exhaust the stack of the thread that touches
    // it; real documents nest a handful of levels and weigh tens of kilobytes.
    static constexpr std::size_t MaxDocumentBytes = 8 * 1024 * 1024;
    static constexpr std::size_t MaxDocumentDepth = 64;

    // Why `text` is beyond the limits (longer than maxBytes, or arrays and objects nested
    // deeper than maxDepth), or none when it is within them. A cheap scan before parsing:
    // it counts brackets outside strings and does not check that the text is JSON.
    static std::optional<std::string> CheckLimits(std::string_view text, std::size_t maxBytes = MaxDocumentBytes,
                                                  std::size_t maxDepth = MaxDocumentDepth);

    // The member `key` of the object `json` as an array, read in place: an array's
    // elements, or any other single value as a list of one; none when the member is
    // missing or null or `json` is not an object. The span points into `json`.
    static std::optional<std::span<const nlohmann::json>> GetArray(const nlohmann::json& json, std::string_view key);
};

} // namespace Veltrix::Gleamnet::Utils

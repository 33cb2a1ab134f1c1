#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace Veltrix::Ads::Network {

// GETs `url` and returns its body; none when the request fails, the status is not 200,
// or the body is larger than `maxBytes`. Blocking: a pool thread.
std::optional<std::string> DownloadBytes(const std::string& url, std::string_view userAgent, std::size_t maxBytes);

} // namespace Veltrix::Ads::Network

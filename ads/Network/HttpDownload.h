#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace Veltrix::WinUtils::Web {
struct RestResponse;
}

namespace Veltrix::Ads::Network {

// What a download ended in: the body, or none (TooLarge tells a body past the limit from
// other failures).
struct Download {
    std::optional<std::string> Bytes;
    bool TooLarge = false;
};

// GETs `url` and returns its body; none when the request fails, the status is not 200,
// or the body is larger than `maxBytes` (the transfer stops there). Blocking: a pool
// thread.
Download DownloadBytes(const std::string& url, std::string_view userAgent, std::size_t maxBytes);

// The request stopped because its body grew past the caller's limit. Any thread.
bool IsTooLarge(const WinUtils::Web::RestResponse& reply);

} // namespace Veltrix::Ads::Network

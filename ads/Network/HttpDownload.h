#pragma once

#include "platform/WinUtils/Web/RestResponse.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace Veltrix::Ads::Network {

// What a download ended in: the body, or none (TooLarge tells a body past the limit from
// other failures, and Failure holds the failed request's response, for
// WinUtils::Web::RequestFailure to say what happened).
struct Download {
    std::optional<std::string> Bytes;
    bool TooLarge = false;
    std::optional<WinUtils::Web::RestResponse> Failure;
};

// GETs `url` and returns its body; none when the request fails, the status is not 200,
// or the body is larger than `maxBytes` (the transfer stops there). Blocking: a pool
// thread.
Download DownloadBytes(const std::string& url, std::string_view userAgent, std::size_t maxBytes);

// The request stopped because its body grew past the caller's limit. Any thread.
bool IsTooLarge(const WinUtils::Web::RestResponse& reply);

} // namespace Veltrix::Ads::Network

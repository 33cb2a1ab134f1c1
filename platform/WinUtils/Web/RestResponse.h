#pragma once

#include "platform/WinUtils/Web/Url.h"
#include "runtime/storage/IRandomAccessStream.h"

#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <utility>

namespace Veltrix::WinUtils::Web {

// What a RestCall obtained. A request that failed has Exception set (an
// HttpRequestException) and neither status nor body; any status that arrived, success or
// not, comes with its body and no Exception.
struct RestResponse {
    explicit RestResponse(::Veltrix::WinUtils::Web::Url url) : Url(std::move(url)) {}

    // The requested address.
    ::Veltrix::WinUtils::Web::Url Url;
    std::exception_ptr Exception;
    std::optional<int> StatusCode;
    // The body, positioned at 0; only from the stream requests.
    std::shared_ptr<Runtime::IRandomAccessStream> ResponseStream;
    // The body as UTF-8 text; only from the text requests.
    std::optional<std::string> ResponseData;

    // Exception's message, or the empty text.
    std::string ExceptionText() const;
};

} // namespace Veltrix::WinUtils::Web

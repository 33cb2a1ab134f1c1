#pragma once

#include "runtime/xaml/web/IWebEngineHost.h"

namespace Runtime::Xaml {

// Serves the package's own web pages to the web view: "ms-appx-web:///<path>" is the
// file <path> of the package folder, resolved as StorageAddress resolves "ms-appx:///"
// (so no address leaves the package). A path that resolution refuses fails as invalid, a
// missing file as not found. The web engine host asks it for each request (UI thread).
class PackageSchemeHandler {
public:
    static constexpr const char* Scheme = "ms-appx-web";

    PackageSchemeHandler() = delete;

    // The answer to a request for `url`.
    static IWebEngineHost::PackageReply Answer(const QUrl& url);
};

} // namespace Runtime::Xaml

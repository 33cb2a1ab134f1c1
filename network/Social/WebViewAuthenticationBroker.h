#pragma once

#include "network/Social/IWebAuthenticationBroker.h"

namespace Veltrix::Gleamnet::Social {

// The broker of the desktop: the login page in the app's own web view
// (WebAuthenticationView), over the app as a modal view, until the page heads for the
// callback address or the user closes it. Its address is never logged in full (the
// callback's carries the token).
class WebViewAuthenticationBroker final : public IWebAuthenticationBroker {
public:
    // Blocks a thread other than the UI thread until the login page finishes; none at
    // once on the UI thread (it would wait for itself) or without a UI thread.
    std::optional<std::string> Authenticate(const std::string& startUri, const std::string& callbackUri) override;
};

} // namespace Veltrix::Gleamnet::Social

#pragma once

#include <optional>
#include <string>

namespace Veltrix::Gleamnet::Social {

// Shows a login page to the user and catches the redirect to the callback address.
class IWebAuthenticationBroker {
public:
    virtual ~IWebAuthenticationBroker() = default;

    // Opens `startUri`; gives the full address the page redirected to once it reaches one
    // that starts with `callbackUri`, or none when the user cancelled. Blocking: call it
    // off the UI thread (an implementation shows its page on the UI thread and waits).
    virtual std::optional<std::string> Authenticate(const std::string& startUri, const std::string& callbackUri) = 0;
};

} // namespace Veltrix::Gleamnet::Social

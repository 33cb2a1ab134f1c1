#pragma once

#include <cstdint>
#include <vector>

namespace Runtime {

// Keeps the screen on while a request is active: each RequestActive asks the desktop's
// screen saver (org.freedesktop.ScreenSaver on the session bus) to stay off until the
// matching RequestRelease. Requests nest. A desktop without the service, or without a
// session bus, fails the request with PlatformException; RequestRelease without an active
// request is an InvalidOperationException. The virtuals let tests stand in for the
// desktop. UI thread.
class DisplayRequest {
public:
    DisplayRequest() = default;
    virtual ~DisplayRequest();
    DisplayRequest(const DisplayRequest&) = delete;
    DisplayRequest& operator=(const DisplayRequest&) = delete;

    virtual void RequestActive();
    virtual void RequestRelease();

private:
    std::vector<uint32_t> m_cookies;   // one per active request, newest last
};

} // namespace Runtime

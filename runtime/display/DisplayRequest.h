#pragma once

#include "runtime/Exceptions.h"

#include <boost/signals2/signal.hpp>

#include <QDBusConnection>

#include <memory>

namespace Runtime {

// Keeps the screen on while a request is active: each RequestActive asks the desktop's
// screen saver (org.freedesktop.ScreenSaver on the session bus) to stay off until the
// matching RequestRelease. Requests nest.
//
// The calls never wait for the desktop: they are sent and return, and the answers arrive
// later through the event loop. A desktop that refuses or does not answer (no screen
// saver service, a timeout) raises Failed then; only a missing session bus fails
// RequestActive at once (PlatformException). A request released before the desktop
// answered it is let go as soon as the answer arrives, and so is one still active when
// its owner goes. RequestRelease without an active request is an
// InvalidOperationException. The virtuals let tests stand in for the desktop. UI thread.
class DisplayRequest {
public:
    // On the session bus, connected at the first request.
    DisplayRequest();
    // On `bus` (tests use a private one).
    explicit DisplayRequest(const QDBusConnection& bus);
    virtual ~DisplayRequest();
    DisplayRequest(const DisplayRequest&) = delete;
    DisplayRequest& operator=(const DisplayRequest&) = delete;

    virtual void RequestActive();
    virtual void RequestRelease();
    // A request was made and neither released nor refused.
    virtual bool IsActive() const;

    // A call the desktop refused or did not answer, with its error; a refused request is
    // no longer active when this is raised. UI thread.
    boost::signals2::signal<void(const PlatformException& error)> Failed;

private:
    struct Shared;

    std::shared_ptr<Shared> m_shared;   // also held by the calls in flight
};

} // namespace Runtime

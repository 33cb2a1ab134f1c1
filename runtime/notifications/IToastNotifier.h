#pragma once

#include <boost/signals2/signal.hpp>

#include <string>

namespace Runtime {

// A short message shown outside the app's window (a desktop notification). Launch is
// the text the app receives as its launch argument when the user activates it.
struct ToastContent {
    std::string Title;
    std::string Body;
    std::string Launch;
};

// Shows toasts on the desktop. Show may be called from any thread and never throws: a
// toast that cannot be shown is logged by the implementation and dropped.
class IToastNotifier {
public:
    virtual ~IToastNotifier() = default;

    virtual void Show(const ToastContent& toast) = 0;

    // The user activated a toast of this process; the argument is its Launch text. Raised
    // on the UI thread.
    boost::signals2::signal<void(const std::string& launch)> Activated;
};

} // namespace Runtime

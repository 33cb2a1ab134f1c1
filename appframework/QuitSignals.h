#pragma once

#include <functional>
#include <memory>

class QSocketNotifier;

namespace Veltrix::Core {

// Turns the signals with which a session asks a program to end (SIGTERM at logout or
// shutdown, SIGHUP when its terminal goes, SIGINT for Ctrl+C in one) into the app's own
// close, run on the UI thread: the app closes as through its window's close button, its
// data written and its run mark removed, instead of dying where it stands. The same signal
// again (a second Ctrl+C while the app closes) ends the process at once, by that signal,
// without its run mark: the user's wish, no crash. A signal the app was started with
// ignored (nohup) stays ignored. One instance at a time; the actions it replaced come back
// when it goes. The signals are caught from its making, before the application object
// exists; a request waits for Listen and the event loop.
class QuitSignals {
public:
    QuitSignals();
    ~QuitSignals();
    // Hands each request (one that came already too) to `quit` from the UI thread's event
    // loop. Needs the application object. UI thread.
    void Listen(std::function<void()> quit);
    QuitSignals(const QuitSignals&) = delete;
    QuitSignals& operator=(const QuitSignals&) = delete;

private:
    void OnSignalled();

    std::function<void()> m_quit;
    int m_readFd = -1;
    std::unique_ptr<QSocketNotifier> m_notifier;
};

} // namespace Veltrix::Core

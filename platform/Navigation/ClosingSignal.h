#pragma once

#include <boost/signals2/connection.hpp>
#include <boost/signals2/signal.hpp>

#include <atomic>
#include <cstdint>
#include <functional>

namespace Veltrix::Navigation {

// The app's close as an event that stays raised once it has begun: a hook connected after
// the close was raised runs at once, on the connecting thread, as if it had been connected
// in time. Work that begins during the close (a copy that a continuation run by the
// close's wait starts) is so stopped as work already under way would be, instead of
// running unheard to its end. A hook hears each raise once, also when it is connected on
// another thread while the close is raised. Any thread; the close is raised on the UI
// thread.
class ClosingSignal {
public:
    using Slot = std::function<void()>;

    // Begins the close: every hook connected so far runs, in order, on the calling thread.
    void operator()();
    // Connects `slot` at `position`; once the close has begun, it also runs at once.
    boost::signals2::connection Connect(Slot slot, boost::signals2::connect_position position = boost::signals2::at_back);
    // Whether the close has begun.
    bool HasBegun() const { return m_begun.load(); }
    // Forgets that the close has begun (tests, between cases); the hooks stay connected.
    void Reset() { m_begun = false; }

private:
    boost::signals2::signal<void(std::uint64_t raise)> m_signal;
    // Counts the raises, so that each hook can tell one it has heard from a new one.
    std::atomic<std::uint64_t> m_raises = 0;
    std::atomic<bool> m_begun = false;
};

} // namespace Veltrix::Navigation

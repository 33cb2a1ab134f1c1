#pragma once

#include "runtime/clock/Clock.h"

#include <map>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

namespace Runtime::Internal {

// Pending timers ordered by deadline, then by the order they were added. Not
// thread-safe: the clock that owns it locks around every call.
class TimerQueue {
public:
    struct DueTimer {
        Clock::Duration deadline;
        Clock::Callback callback;
    };

    Clock::TimerId Add(Clock::Duration deadline, Clock::Callback callback);
    bool Remove(Clock::TimerId id);
    std::optional<Clock::Duration> NextDeadline() const;
    // Removes and returns the earliest timer whose deadline is at or before `now`.
    std::optional<DueTimer> TakeDue(Clock::Duration now);
    // Removes every timer and returns their callbacks (ids are never reused: a late
    // Remove of a taken timer finds nothing).
    std::vector<Clock::Callback> TakeAll();
    std::size_t Size() const { return m_timers.size(); }

private:
    using Key = std::pair<Clock::Duration, Clock::TimerId>;
    std::map<Key, Clock::Callback> m_timers;
    std::unordered_map<Clock::TimerId, Clock::Duration> m_deadlines;
    Clock::TimerId m_nextId = 1;
};

} // namespace Runtime::Internal

#pragma once

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <limits>

namespace Runtime {

// The wait before the next try of something that keeps failing (a server that is away):
// the first wait after the first failure, doubled with each further failure in a row up
// to a cap, and the first again once a try succeeds. It also tells the failure that
// starts a run and the success that ends one, so that a caller says once that the other
// side went away and once that it is back, rather than at every try.
// Not synchronised: one owner, or calls that follow one another.
class RetryBackoff {
public:
    using Duration = std::chrono::milliseconds;

    RetryBackoff(Duration first, Duration cap) : m_first(first), m_cap(cap), m_next(first) {}

    // A try failed: the wait before the next one.
    Duration Failed()
    {
        const Duration delay = m_next;
        m_next = std::min(delay * 2, m_cap);
        if (m_failures < std::numeric_limits<std::uint32_t>::max())
            ++m_failures;
        return delay;
    }
    // A try succeeded: true when it ends a run of failures.
    bool Succeeded()
    {
        const bool wasFailing = IsFailing();
        m_failures = 0;
        m_next = m_first;
        return wasFailing;
    }
    // Whether the last try failed: the first of a run when Failures() is 1.
    bool IsFailing() const { return m_failures > 0; }
    // The failures in a row so far.
    std::uint32_t Failures() const { return m_failures; }

private:
    Duration m_first;
    Duration m_cap;
    Duration m_next;
    std::uint32_t m_failures = 0;
};

} // namespace Runtime

/*
 * Holds each timer in two maps kept in step: one ordered by (deadline, id) whose first entry is
 * the earliest timer, and one from id to deadline, so Remove can rebuild the ordered key from an
 * id alone.
 */
#include "runtime/clock/internal/TimerQueue.h"

namespace Runtime::Internal {

Clock::TimerId TimerQueue::Add(Clock::Duration deadline, Clock::Callback callback)
{
    // Ids count up from 1, so timers with equal deadlines come out in the order they were added.
    const Clock::TimerId id = m_nextId++;
    m_timers.emplace(Key{deadline, id}, std::move(callback));
    m_deadlines.emplace(id, deadline);
    return id;
}

bool TimerQueue::Remove(Clock::TimerId id)
{
    const auto found = m_deadlines.find(id);
    if (found == m_deadlines.end())
        return false;
    m_timers.erase(Key{found->second, id});
    m_deadlines.erase(found);
    return true;
}

std::optional<Clock::Duration> TimerQueue::NextDeadline() const
{
    if (m_timers.empty())
        return std::nullopt;
    return m_timers.begin()->first.first;
}

std::optional<TimerQueue::DueTimer> TimerQueue::TakeDue(Clock::Duration now)
{
    if (m_timers.empty() || m_timers.begin()->first.first > now)
        return std::nullopt;
    auto node = m_timers.extract(m_timers.begin());
    m_deadlines.erase(node.key().second);
    return DueTimer{node.key().first, std::move(node.mapped())};
}

std::vector<Clock::Callback> TimerQueue::TakeAll()
{
    std::vector<Clock::Callback> callbacks;
    callbacks.reserve(m_timers.size());
    for (auto& [key, callback] : m_timers)
        callbacks.push_back(std::move(callback));
    m_timers.clear();
    m_deadlines.clear();
    return callbacks;
}

} // namespace Runtime::Internal

/*
 * Guards the capture state with a mutex and raises the change event outside the lock. This lets
 * subscribers call GetState or set the state again without deadlocking.
 */
#include "Vocapt/internal/DeviceStateChangedEvent.h"

#include <algorithm>

namespace Vocapt {

DeviceState DeviceStateChangedEvent::GetState() const
{
    std::lock_guard lock(m_mutex);
    return m_state;
}

bool DeviceStateChangedEvent::SetState(DeviceState state, int32_t errorCode, bool raise)
{
    {
        std::lock_guard lock(m_mutex);
        // Setting the same state again is a no-op, and errorCode is dropped.
        if (m_state == state)
            return false;
        m_state = state;
    }
    if (raise)
        StateChangedEvent(DeviceStateChangedEventArgs(state, errorCode));
    return true;
}

std::optional<DeviceState> DeviceStateChangedEvent::TrySetState(std::initializer_list<DeviceState> from, DeviceState to,
                                                                bool raise)
{
    {
        std::lock_guard lock(m_mutex);
        // When refused, the state found under the lock is returned, and nothing is raised.
        if (std::find(from.begin(), from.end(), m_state) == from.end())
            return m_state;
        m_state = to;
    }
    // Conditional moves always report error code 0.
    if (raise)
        StateChangedEvent(DeviceStateChangedEventArgs(to, 0));
    return std::nullopt;
}

} // namespace Vocapt

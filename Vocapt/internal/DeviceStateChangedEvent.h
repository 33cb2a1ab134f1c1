#pragma once

#include "Vocapt/IMicrophoneCapture.h"

#include <boost/signals2/signal.hpp>

#include <initializer_list>
#include <mutex>
#include <optional>

namespace Vocapt {

// Holds an engine's capture state and raises StateChangedEvent for each real change.
// Thread-safe: state checks and changes are made under one mutex; the event is raised
// after it is released, on the thread that made the change.
class DeviceStateChangedEvent {
public:
    boost::signals2::signal<void(const DeviceStateChangedEventArgs&)> StateChangedEvent;

    DeviceState GetState() const;

    // Sets the state; raises the event when it differs from the held one and `raise` is
    // true. Returns whether the state changed.
    bool SetState(DeviceState state, int32_t errorCode = 0, bool raise = true);

    // Moves to `to` only from one of `from`, raising the change when `raise` is true.
    // Returns the state found when the move was refused, nothing when it was made.
    std::optional<DeviceState> TrySetState(std::initializer_list<DeviceState> from, DeviceState to, bool raise = true);

private:
    mutable std::mutex m_mutex;
    DeviceState m_state = DeviceState::DeviceStateUnInitialized;
};

} // namespace Vocapt

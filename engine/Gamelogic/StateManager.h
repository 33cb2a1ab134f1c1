#pragma once

#include "engine/Gamelogic/State.h"

#include <boost/signals2/signal.hpp>

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>

namespace Veltrix::Core::Gamelogic {

// Holder of the current game state; actions reach the state one at a time. Any thread:
// FireAction and the transitions run under the manager's lock (recursive, since a state
// may fire actions while it decides); StateChanged is raised on the changing thread.
class StateManager {
public:
    static StateManager& Instance();

    std::shared_ptr<State> CurrentState() const;
    // Switches to `state` with no action, as ChangeState does.
    void SetCurrentState(std::shared_ptr<State> state);
    // The last state left while it was entered.
    std::shared_ptr<State> LastActiveState() const;
    // Actions are ignored while blocked.
    bool Blocked() const { return blocked.load(); }
    void SetBlocked(bool value) { blocked.store(value); }

    // Passes `action` to the current state and moves to the state it answers.
    // InvalidOperationException when the state answers none, or there is no current state.
    void FireAction(int32_t action);
    // Moves to `next` with the action NONE.
    void ChangeState(std::shared_ptr<State> next);
    // Enters the current state with `action` and no previous state, then fires `action`.
    void Start(int32_t action);
    // Leaves the current state (when entered) and remembers it as the last active one.
    void Stop();
    // Forgets the current and the last active state.
    void Reset();

    boost::signals2::signal<void(StateManager& sender)> StateChanged;

private:
    void ChangeState(std::optional<int32_t> action, std::shared_ptr<State> next);

    mutable std::recursive_mutex mutex;
    std::shared_ptr<State> currentState;
    std::shared_ptr<State> lastActiveState;
    std::atomic<bool> blocked = false;
};

} // namespace Veltrix::Core::Gamelogic

/*
 * FireAction asks the current state for its successor and, when that differs, ChangeState runs
 * OnExit on the old state and OnEnter on the new one under the recursive lock, then raises
 * StateChanged once the lock is released. Start enters the initial state with no predecessor
 * before firing its action. Stop and Reset clear the current state; only Stop calls OnExit and
 * keeps the state as last active.
 */
#include "engine/Gamelogic/StateManager.h"

#include "engine/Gamelogic/Actions.h"
#include "runtime/Exceptions.h"

#include <string>

namespace Veltrix::Core::Gamelogic {

StateManager& StateManager::Instance()
{
    static StateManager manager;
    return manager;
}

std::shared_ptr<State> StateManager::CurrentState() const
{
    std::lock_guard lock(mutex);
    return currentState;
}

void StateManager::SetCurrentState(std::shared_ptr<State> state) { ChangeState(std::move(state)); }

std::shared_ptr<State> StateManager::LastActiveState() const
{
    std::lock_guard lock(mutex);
    return lastActiveState;
}

void StateManager::FireAction(int32_t action)
{
    std::lock_guard lock(mutex);
    // Blocked actions are dropped before the no-state check, so nothing throws while blocked.
    if (blocked)
        return;
    if (!currentState)
        throw Runtime::InvalidOperationException("There is no current state for action " + std::to_string(action));
    auto next = currentState->OnAction(action);
    if (!next)
        throw Runtime::InvalidOperationException("Invalid action " + std::to_string(action)
                                                 + " There is no state for specified action!");
    // A state that answers itself stays current: no OnExit, OnEnter or StateChanged.
    if (next == currentState)
        return;
    ChangeState(action, std::move(next));
}

void StateManager::ChangeState(std::shared_ptr<State> next) { ChangeState(Actions::NONE, std::move(next)); }

void StateManager::ChangeState(std::optional<int32_t> action, std::shared_ptr<State> next)
{
    bool changed = false;
    {
        std::lock_guard lock(mutex);
        auto previous = currentState;
        if (previous) {
            // A state that was set but never entered (for example, before Start) is not recorded
            // as last active.
            if (previous->Entered())
                lastActiveState = previous;
            // OnExit sees the next state and OnEnter the previous one; both run under the lock, so
            // either may fire actions recursively.
            previous->OnExit(action, next);
        }
        currentState = next;
        if (next)
            next->OnEnter(action, previous);
        // Switching to the same state still runs exit and enter but raises no StateChanged.
        changed = previous != next;
    }
    if (changed)
        StateChanged(*this);
}

void StateManager::Start(int32_t action)
{
    {
        std::lock_guard lock(mutex);
        // OnEnter is called directly rather than through ChangeState, so the initial entry raises
        // no StateChanged; the FireAction that follows may move on.
        if (currentState)
            currentState->OnEnter(action, nullptr);
    }
    FireAction(action);
}

void StateManager::Stop()
{
    std::lock_guard lock(mutex);
    // A current state that was never entered stays current and gets no OnExit.
    if (!currentState || !currentState->Entered())
        return;
    currentState->OnExit(std::nullopt, nullptr);
    lastActiveState = currentState;
    currentState = nullptr;
}

void StateManager::Reset()
{
    std::lock_guard lock(mutex);
    // No OnExit is called here, so a current state keeps its entered flag.
    currentState = nullptr;
    lastActiveState = nullptr;
}

} // namespace Veltrix::Core::Gamelogic

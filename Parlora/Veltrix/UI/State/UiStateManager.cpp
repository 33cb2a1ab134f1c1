/*
 * Routes every action through one current state. FireAction drops ignored input, records the
 * action, checks that no switch is running, switches to the requested state through ChangeState,
 * and then hands the action to whichever state is now current. ChangeState raises the shared
 * m_stateChanging flag around the OnExit and OnEnter calls, so a FireAction made from inside those
 * hooks trips the state assertion.
 */
#include "Parlora/Veltrix/UI/State/UiStateManager.h"

#include "platform/WinUtils/Log/Logger.h"
#include "platform/WinUtils/Utils/Assert.h"

namespace Veltrix::UI::State {

using WinUtils::Log::Logger;

namespace {

std::string Text(const UiState* state) { return state ? state->ToString() : std::string(); }

} // namespace

void UiStateManager::FireAction(const UiAction& action, const std::any& data)
{
    FireAction(m_currentState, action, data);
}

void UiStateManager::FireAction(UiState* newState, const UiAction& action, const std::any& data)
{
    // A dropped action is not added to the last-actions list. The back action is matched by
    // address, because actions are compared by identity.
    if (IgnoreUserInput || (PreventBackAction && &action == BackAction))
        return;
    m_lastActions.Add(&action);
    const std::string message = m_currentState
                                    ? "Firing action " + action.ToString() + " while state [" + Text(m_currentState) + "] is changing"
                                    : "Firing action " + action.ToString() + " while state is changing";
    WinUtils::Utils::Assert::State(!m_stateChanging, "{0}", message);

    // The one-argument overload passes the current state, so for it this switch does nothing.
    ChangeState(newState, action);

    if (!m_currentState) {
        Logger::DebugT(Tag, "{0}", "Current state is NULL; consuming action " + action.ToString());
        return;
    }
    Logger::DebugT(Tag, "{0}", "Firing action " + action.ToString() + " in state: " + Text(m_currentState));
    m_currentState->OnAction(action, data);
}

// The mark is cleared however the hooks end, so a hook that throws does not lock the
// manager for good.
void UiStateManager::ChangeState(UiState* newState, const UiAction& action)
{
    m_stateChanging = true;
    struct Clear {
        bool& flag;
        ~Clear() { flag = false; }
    } clear{m_stateChanging};
    // When the state is the same, including both being null, no hooks run and the guard still
    // clears the flag.
    if (newState == m_currentState)
        return;
    Logger::DebugT(Tag, "{0}",
                   "Changing state from " + Text(m_currentState) + " to " + Text(newState) + ", action = " + action.ToString());
    UiState* old = m_currentState;
    if (old)
        old->OnExit(newState);
    m_currentState = newState;
    if (newState)
        newState->OnEnter(old);
}

std::string UiStateManager::GetLastActions() const
{
    std::string text = "[";
    // Each entry gets a trailing ", ", so two actions give "[A.X, B.Y, ]" and an empty list gives
    // "[]".
    for (const UiAction* action : m_lastActions)
        text += action->ToString() + ", ";
    return text + "]";
}

} // namespace Veltrix::UI::State

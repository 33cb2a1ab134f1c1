#pragma once

#include <any>
#include <string>

namespace Veltrix::UI::State {

class UiAction;

// A view of a screen driven by a UiStateManager, which calls OnEnter and OnExit as it
// switches and hands the current state every action.
class UiState {
public:
    virtual ~UiState() = default;

    UiState* PreviousState = nullptr;
    UiState* NewState = nullptr;
    bool Entered = false;

    void OnEnter(UiState* previousState);
    void OnExit(UiState* newState);
    virtual void OnAction(const UiAction& action, const std::any& data) = 0;

    // The state's class name, for log lines.
    virtual std::string ToString() const { return "UiState"; }

protected:
    // Hooks for an action a state does not handle; they do nothing.
    virtual void ThrowOnUnknownAction(const UiAction&) {}
    virtual void ThrowOnUnknownAction(const UiAction&, const std::any&) {}
    // Called as the state is entered and left, after the fields above are set.
    virtual void Entering() {}
    virtual void Leaving() {}
};

} // namespace Veltrix::UI::State

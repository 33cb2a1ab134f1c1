/*
 * Sets the neighbouring state and the Entered flag first, so the Entering and Leaving hooks can
 * read them.
 */
#include "Parlora/Veltrix/UI/State/UiState.h"

namespace Veltrix::UI::State {

void UiState::OnEnter(UiState* previousState)
{
    PreviousState = previousState;
    Entered = true;
    Entering();
}

void UiState::OnExit(UiState* newState)
{
    NewState = newState;
    Entered = false;
    Leaving();
}

} // namespace Veltrix::UI::State

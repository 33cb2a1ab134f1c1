/*
 * The base enter and exit hooks only set the entered flag, which StateManager's Stop and
 * LastActiveState read.
 */
#include "engine/Gamelogic/State.h"

namespace Veltrix::Core::Gamelogic {

void State::OnEnter(std::optional<int32_t> /*action*/, const std::shared_ptr<State>& /*previous*/) { entered = true; }

void State::OnExit(std::optional<int32_t> /*action*/, const std::shared_ptr<State>& /*next*/) { entered = false; }

} // namespace Veltrix::Core::Gamelogic

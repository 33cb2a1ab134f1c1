/*
 * Gives each action a number from a static counter behind a mutex at construction, and formats the
 * action's name for log lines.
 */
#include "Parlora/Veltrix/UI/State/UiAction.h"

#include <mutex>

namespace Veltrix::UI::State {

UiAction::UiAction(std::string name) : Name(std::move(name)), Value(NextValue()) {}

// Any thread.
std::int32_t UiAction::NextValue()
{
    static std::mutex lock;
    static std::int32_t currentValue = 0;
    std::lock_guard guard(lock);
    // Post-increment, so the first action built in the process gets 0, the next gets 1, and so on.
    return currentValue++;
}

std::string UiAction::ToString() const
{
    if (!Name.empty())
        return GetClassName() + "." + Name;
    return GetClassName() + " (" + std::to_string(Value) + ")";
}

} // namespace Veltrix::UI::State

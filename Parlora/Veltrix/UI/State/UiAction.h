#pragma once

#include <cstdint>
#include <string>

namespace Veltrix::UI::State {

// A user action handed to the current state of a UiStateManager. Each action gets the
// next value of a process-wide counter, in the order of construction (any thread).
// Actions are compared by identity.
class UiAction {
public:
    explicit UiAction(std::string name);
    virtual ~UiAction() = default;
    UiAction(const UiAction&) = delete;
    UiAction& operator=(const UiAction&) = delete;

    const std::string Name;
    const std::int32_t Value;

    // The runtime class's name ("WardrobeAction").
    virtual std::string GetClassName() const { return "UiAction"; }
    // "<class>.<name>", or "<class> (<value>)" without a name.
    std::string ToString() const;

private:
    static std::int32_t NextValue();
};

} // namespace Veltrix::UI::State

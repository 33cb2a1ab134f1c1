#pragma once

#include <string>
#include <string_view>

namespace Runtime::Xaml {

class Control;

// Visual states of a control's markup or template. Each group is a QML StateGroup whose
// objectName is the group's name (one group per state machine, so a control can be
// "On" and "Pressed" at once); states and transitions are the group's QML states and
// transitions. The markup root's own states count as an unnamed group.
//
//     StateGroup {
//         objectName: "DeviceType"
//         states: [ State { name: "phone"; PropertyChanges { ... } }, State { name: "desktop" } ]
//         transitions: [ Transition { NumberAnimation { property: "opacity"; duration: 300 } } ]
//     }
class VisualStateManager {
public:
    // Enters the state in whichever group of the control holds it; without transitions
    // the group's transitions are skipped and the state applies at once. False when no
    // group has the state.
    static bool GoToState(Control& control, std::string_view stateName, bool useTransitions);
    // The current state of the named group ("" before any state was entered, or when
    // there is no such group).
    static std::string CurrentState(const Control& control, std::string_view groupName);
};

} // namespace Runtime::Xaml

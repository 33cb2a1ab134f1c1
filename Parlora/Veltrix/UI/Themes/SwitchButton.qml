// Default look of SwitchButton: the track, the "on" fill over it and the handle, which
// the control moves while dragged; the control places it at either end.
import QtQuick
import Runtime.Xaml 1.0

XGrid {
    id: root
    objectName: "RootGrid"
    background: "transparent"

    Image { objectName: "background"; fillMode: Image.Stretch; Xaml.hitTestVisible: false }
    Image { id: indicator; objectName: "stateIndicator"; fillMode: Image.Stretch; opacity: 0; Xaml.hitTestVisible: false }
    Item {
        Xaml.hitTestVisible: false
        Image {
            objectName: "handle"
            width: root.width / 2
            height: root.height
            fillMode: Image.PreserveAspectFit
        }
    }

    StateGroup {
        objectName: "SwitchStates"
        states: [ State { name: "On"; PropertyChanges { target: indicator; opacity: 1 } },
                  State { name: "Off" } ]
    }
    StateGroup {
        objectName: "PressStates"
        states: [ State { name: "Normal" }, State { name: "Pressed" }, State { name: "Undefined" } ]
    }
}

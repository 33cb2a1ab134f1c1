// Default template of the test's templated control.
import QtQuick
import Runtime.Xaml 1.0

XGrid {
    objectName: "RootGrid"
    background: "#404040"

    StateGroup {
        states: [ State { name: "Pressed"; PropertyChanges { target: label; color: "#ffff00" } },
                  State { name: "Normal" } ]
    }

    Text {
        id: label
        objectName: "Label"
        text: control.objectName
        color: "#ffffff"
        Xaml.hitTestVisible: false
    }
}

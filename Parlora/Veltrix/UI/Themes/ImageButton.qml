// Default look of ImageButton: the picture, and its tinted copy over it while pressed.
// The pictures let presses through to "RootGrid".
import QtQuick
import Runtime.Xaml 1.0

XGrid {
    objectName: "RootGrid"
    background: "transparent"

    Image {
        objectName: "backgroundImage"
        fillMode: Image.PreserveAspectFit
        Xaml.hitTestVisible: false
    }
    Image {
        id: pressedImage
        objectName: "pressedImage"
        fillMode: Image.PreserveAspectFit
        visible: false
        Xaml.hitTestVisible: false
    }

    StateGroup {
        objectName: "CommonStates"
        states: [ State { name: "Normal" },
                  State { name: "Pressed"; PropertyChanges { target: pressedImage; visible: true } } ]
    }
}

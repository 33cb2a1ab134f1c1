// Default look of RectangleButton: a rounded rectangle with its text; pressed, the
// stroke changes and the fill darkens when asked to.
import QtQuick
import Runtime.Xaml 1.0

XGrid {
    objectName: "RootGrid"
    background: "transparent"

    Rectangle {
        id: frame
        color: control.background
        radius: Math.max(control.radiusX, control.radiusY)
        border.color: control.stroke
        border.width: control.strokeThickness
        Xaml.hitTestVisible: false
    }
    Rectangle {
        id: tint
        color: "#40000000"
        radius: frame.radius
        visible: false
        Xaml.hitTestVisible: false
    }
    Text {
        text: control.text
        color: control.foreground
        font.pixelSize: control.fontSize
        font.family: Fonts.family(control.fontFamily)
        font.weight: control.fontWeight
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        Xaml.horizontalAlignment: Xaml.Center
        Xaml.verticalAlignment: Xaml.Center
        Xaml.hitTestVisible: false
    }

    StateGroup {
        objectName: "CommonStates"
        states: [ State { name: "Normal" },
                  State { name: "Pressed"
                          PropertyChanges { target: frame; border.color: control.pressedStroke }
                          PropertyChanges { target: tint; visible: control.tintOnPressed } } ]
    }
}

// Default look of RectangleIconButton: a rounded rectangle with its icon and text; pressed, the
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
    Row {
        spacing: 6
        Xaml.horizontalAlignment: Xaml.Center
        Xaml.verticalAlignment: Xaml.Center
        Xaml.hitTestVisible: false
        Image { source: control.iconSource; height: 24; width: 24; fillMode: Image.PreserveAspectFit; anchors.verticalCenter: parent.verticalCenter }
        Text {
            text: control.text
            color: control.foreground
            font.pixelSize: control.fontSize
            font.family: Fonts.family(control.fontFamily)
            font.weight: control.fontWeight
            horizontalAlignment: Text.AlignHCenter
            anchors.verticalCenter: parent.verticalCenter
        }
    }

    StateGroup {
        objectName: "CommonStates"
        states: [ State { name: "Normal" },
                  State { name: "Pressed"
                          PropertyChanges { target: frame; border.color: control.pressedStroke }
                          PropertyChanges { target: tint; visible: control.tintOnPressed } } ]
    }
}

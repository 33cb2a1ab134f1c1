// Default look of MaskedProgressBar: the progress picture sliding in a rounded window,
// the overlay picture over it, in a frame the theme sizes. An app whose theme gives no
// progress picture gets a plain bar in the same window: a dark track with a light rim,
// and a light fill that grows from the left with the drawn progress.
import QtQuick
import Runtime.Xaml 1.0

XGrid {
    XGrid {
        objectName: "RootElement"
        Xaml.horizontalAlignment: Xaml.Center
        Xaml.verticalAlignment: Xaml.Center

        Rectangle {
            id: window
            objectName: "ProgressElement"
            color: control.hasProgressPicture ? "transparent" : Qt.rgba(0, 0, 0, 0.3)
            clip: true
            Xaml.horizontalAlignment: Xaml.Center
            Xaml.verticalAlignment: Xaml.Center
            Xaml.hitTestVisible: false

            Rectangle {
                objectName: "PlainFill"
                readonly property real inset: Math.round(window.height / 8)
                visible: !control.hasProgressPicture && control.drawnProgress > 0
                x: inset
                y: inset
                height: Math.max(0, window.height - 2 * inset)
                width: Math.max(0, window.width - 2 * inset) * control.drawnProgress
                radius: Math.max(0, window.radius - inset)
                color: Theme.defaultLightTextColor
            }
            Image {
                objectName: "ProgressImage"
                visible: control.hasProgressPicture
                height: parent.height
                fillMode: Image.PreserveAspectCrop
                horizontalAlignment: Image.AlignLeft
            }
            Rectangle {
                anchors.fill: parent
                visible: !control.hasProgressPicture
                color: "transparent"
                radius: window.radius
                border.width: 2
                border.color: Qt.rgba(1, 1, 1, 0.45)
            }
        }
        Image { objectName: "OverlayElement"; fillMode: Image.Stretch; Xaml.hitTestVisible: false }
    }
}

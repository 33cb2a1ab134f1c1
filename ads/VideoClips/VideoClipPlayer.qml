// A rewarded clip playing over the whole window: the picture fitted on black and a
// round close button in the top right corner.
import QtQuick
import Runtime.Xaml 1.0

XGrid {
    objectName: "LayoutRoot"
    background: "black"

    MediaElement {
        objectName: "ClipElement"
        Xaml.hitTestVisible: false
    }

    XGrid {
        objectName: "CloseButton"
        width: 44
        height: 44
        Xaml.horizontalAlignment: Xaml.End
        Xaml.verticalAlignment: Xaml.Start
        Xaml.margin: 10
        background: "transparent"
        Rectangle {
            radius: width / 2
            color: "#d0202020"
            border.color: "white"
            border.width: 2
        }
        Text {
            Xaml.horizontalAlignment: Xaml.Center
            Xaml.verticalAlignment: Xaml.Center
            text: "\u2715"
            color: "white"
            font.pixelSize: 22
            font.bold: true
        }
    }
}

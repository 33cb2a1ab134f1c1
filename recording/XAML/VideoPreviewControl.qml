// A video file player: the picture over a black backdrop, the replay overlay (shown once
// the video has ended) and the close button in the top right corner.
import QtQuick
import Runtime.Xaml 1.0

XGrid {
    objectName: "LayoutRoot"
    background: "black"

    MediaElement {
        objectName: "VideoElement"
        Xaml.leftMargin: -1
        Xaml.rightMargin: -1
        Xaml.hitTestVisible: false
    }

    XGrid {
        objectName: "ReplayGrid"
        background: "#99000000"

        ImageButton {
            objectName: "ReplayButton"
            width: 96
            height: 96
            Xaml.horizontalAlignment: Xaml.Center
            Xaml.verticalAlignment: Xaml.Center
        }
    }

    ImageButton {
        objectName: "CloseButton"
        width: 56
        height: 56
        Xaml.horizontalAlignment: Xaml.End
        Xaml.verticalAlignment: Xaml.Start
        Xaml.margin: 16
    }
}

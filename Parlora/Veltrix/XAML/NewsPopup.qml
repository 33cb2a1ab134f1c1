// The news page: the web view over the whole window and a close button in the top
// right corner.
import QtQuick
import Runtime.Xaml 1.0

XGrid {
    objectName: "RootGrid"
    background: "#ffffff"
    opacity: 0

    XGrid { objectName: "webviewElement" }

    ImageButton {
        objectName: "CloseButton"
        width: 56
        height: 56
        Xaml.margin: 8
        Xaml.horizontalAlignment: Xaml.End
        Xaml.verticalAlignment: Xaml.Start
    }
}

// The news page: its web page over the whole window (placed from code, below the
// button) and a close button in the top right corner.
import QtQuick
import Runtime.Xaml 1.0

XGrid {
    objectName: "LayoutRoot"
    background: "#ffffff"

    GleamnetImageButton {
        objectName: "CloseBtn"
        width: 48
        height: 48
        Xaml.margin: 8
        Xaml.horizontalAlignment: Xaml.End
        Xaml.verticalAlignment: Xaml.Start
    }
}

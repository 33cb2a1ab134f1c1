// A page hosting one control over the whole window, with an optional close button in
// the top right corner.
import QtQuick
import Runtime.Xaml 1.0

XGrid {
    objectName: "RootGrid"
    background: "#283c5a"

    ImageButton {
        objectName: "CloseButtonElement"
        width: 56
        height: 56
        Xaml.margin: 8
        Xaml.horizontalAlignment: Xaml.End
        Xaml.verticalAlignment: Xaml.Start
    }
}

// The slide panel: the visible window and the strip of three pages inside it.
import QtQuick
import Runtime.Xaml 1.0

XGrid {
    objectName: "RootElement"
    background: "transparent"

    XGrid {
        objectName: "ContentGridElement"
        Xaml.horizontalAlignment: Xaml.Start
        Xaml.verticalAlignment: Xaml.Start
    }
}

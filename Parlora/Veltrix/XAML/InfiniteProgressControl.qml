// The busy indicator: a dimmed screen with a spinning ring in the middle.
import QtQuick
import Runtime.Xaml 1.0

XGrid {
    objectName: "Root"
    background: "#b0000000"

    Image { objectName: "BackgroundImage"; fillMode: Image.PreserveAspectCrop }
    ProgressRing {
        objectName: "Ring"
        isActive: true
        foreground: "white"
        width: 72
        height: 72
        Xaml.horizontalAlignment: Xaml.Center
        Xaml.verticalAlignment: Xaml.Center
    }
}

// The busy indicator: a dimmed screen with a spinning ring in the middle. The ring sits on
// a small panel of the theme's dark accent, so that it shows on whatever full-screen
// picture the theme gives (the app's own is light).
import QtQuick
import Runtime.Xaml 1.0

XGrid {
    objectName: "Root"
    background: "#b0000000"

    Image { objectName: "BackgroundImage"; fillMode: Image.PreserveAspectCrop }
    XGrid {
        objectName: "RingPanel"
        width: 120
        height: 120
        background: Theme.darkAccentThemeColor
        Xaml.horizontalAlignment: Xaml.Center
        Xaml.verticalAlignment: Xaml.Center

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
}

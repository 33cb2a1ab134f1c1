// The start-up splash: the splash picture over the theme's background colour.
import QtQuick
import Runtime.Xaml 1.0

XGrid {
    objectName: "Root"
    background: "white"

    Image {
        objectName: "SplashImage"
        fillMode: Image.PreserveAspectCrop
    }
}

// The start-up splash: the splash picture over the theme's background colour.
import QtQuick
import Runtime.Xaml 1.0

XGrid {
    objectName: "Root"
    background: "white"

    // The picture's outermost columns stretched over the whole view: where the picture
    // is narrower than the view its own edges continue it, with no bars beside it.
    Image {
        objectName: "SplashEdges"
        fillMode: Image.Stretch
    }
    Image {
        objectName: "SplashImage"
        fillMode: Image.PreserveAspectCrop
    }
}

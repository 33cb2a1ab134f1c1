// Default look of ProgressBar: the background, the progress picture in a panel the
// control clips, and the marker on top.
import QtQuick
import Runtime.Xaml 1.0

XGrid {
    objectName: "RootGrid"

    Image { objectName: "BackgroundElement"; fillMode: Image.Stretch; Xaml.hitTestVisible: false }
    XGrid {
        objectName: "ProgressElement"
        Xaml.hitTestVisible: false
        Image { objectName: "ProgressImage"; fillMode: Image.Stretch }
    }
    Image { objectName: "MarkerElement"; fillMode: Image.PreserveAspectFit; Xaml.hitTestVisible: false }
}

// Default look of MaskedProgressBar: the progress picture sliding in a rounded window,
// the overlay picture over it, in a frame the theme sizes.
import QtQuick
import Runtime.Xaml 1.0

XGrid {
    XGrid {
        objectName: "RootElement"
        Xaml.horizontalAlignment: Xaml.Center
        Xaml.verticalAlignment: Xaml.Center

        Rectangle {
            objectName: "ProgressElement"
            color: "transparent"
            clip: true
            Xaml.horizontalAlignment: Xaml.Center
            Xaml.verticalAlignment: Xaml.Center
            Xaml.hitTestVisible: false
            Image {
                objectName: "ProgressImage"
                height: parent.height
                fillMode: Image.PreserveAspectCrop
                horizontalAlignment: Image.AlignLeft
            }
        }
        Image { objectName: "OverlayElement"; fillMode: Image.Stretch; Xaml.hitTestVisible: false }
    }
}

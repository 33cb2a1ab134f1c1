// A text bubble near the bottom of the page with an optional inline icon and a close
// button; tapping anywhere closes it.
import QtQuick
import Runtime.Xaml 1.0

XGrid {
    objectName: "Root"
    background: "#33000000"

    Image {
        objectName: "Background"
        Xaml.hitTestVisible: false
    }

    XGrid {
        objectName: "Bubble"
        Xaml.verticalAlignment: Xaml.End
        Xaml.horizontalAlignment: Xaml.Center
        width: Math.min(520, parent ? parent.width - 32 : 520)
        Xaml.leftMargin: 16
        Xaml.topMargin: 16
        Xaml.rightMargin: 16
        Xaml.bottomMargin: 48
        background: "#f4f0e6"

        NinePatchImage {
            objectName: "BackgroundElement"
            Xaml.hitTestVisible: false
        }
        TextBlock {
            objectName: "RichBlock"
            foreground: "#283c5a"
            fontSize: 18
            fontWeight: 600
            wrap: true
            // Each side on its own: QML sets properties in no fixed order, so a
            // whole margin could undo the wider right one the close button needs.
            Xaml.leftMargin: 18
            Xaml.topMargin: 18
            Xaml.bottomMargin: 18
            Xaml.rightMargin: 56
            Run { objectName: "FirstRun" }
            InlineImage { objectName: "IconAsset"; width: 22; height: 22 }
            Run { objectName: "SecondRun" }
        }
        ImageButton {
            objectName: "CloseButton"
            width: 36
            height: 36
            Xaml.horizontalAlignment: Xaml.End
            Xaml.verticalAlignment: Xaml.Start
            Xaml.margin: 6
        }
    }
}

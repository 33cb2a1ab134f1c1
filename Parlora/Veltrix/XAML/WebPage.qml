// A web page under a title: the title bar with the close button, the page below it, and
// the no-connection notice in its place when the page cannot be shown.
import QtQuick
import Runtime.Xaml 1.0

XGrid {
    objectName: "Root"
    background: "#000000"
    opacity: 0

    Image { objectName: "BackgroundImage"; fillMode: Image.Stretch; Xaml.hitTestVisible: false }

    XGrid {
        objectName: "LayoutRoot"
        rows: ["72", "*"]

        TextBlock {
            objectName: "TitleElement"
            foreground: "#ffffff"
            fontSize: 30
            fontWeight: 800
            textAlignment: TextBlock.Center
            Xaml.verticalAlignment: Xaml.Center
            Xaml.leftMargin: 72
            Xaml.rightMargin: 72
        }
        ImageButton {
            objectName: "CloseButton"
            width: 56
            height: 56
            Xaml.margin: 8
            Xaml.horizontalAlignment: Xaml.End
            Xaml.verticalAlignment: Xaml.Center
        }
        XGrid {
            objectName: "WebViewElement"
            Xaml.row: 1
            background: "#ffffff"
        }
        TextBlock {
            objectName: "WarningElement"
            Xaml.row: 1
            foreground: "#ffffff"
            fontSize: 24
            wrap: true
            textAlignment: TextBlock.Center
            Xaml.verticalAlignment: Xaml.Center
            Xaml.margin: 24
        }
    }
}

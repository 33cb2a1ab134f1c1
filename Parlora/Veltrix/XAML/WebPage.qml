// A web page under a title: the title bar with the close button, the page below it, and
// the no-connection notice in its place when the page cannot be shown. The title's light
// menu colour sits on a bar of the theme's dark accent and the notice takes the theme's
// dark text on the page's white, so both read on any full-screen picture (the app's own
// is light).
import QtQuick
import Runtime.Xaml 1.0

XGrid {
    objectName: "Root"
    background: "#000000"

    Image { objectName: "BackgroundImage"; fillMode: Image.Stretch; Xaml.hitTestVisible: false }

    XGrid {
        objectName: "LayoutRoot"
        rows: ["72", "*"]

        XGrid { objectName: "TitleBar"; background: Theme.darkAccentThemeColor }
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
            foreground: Theme.defaultDarkTextColor
            fontSize: 24
            wrap: true
            textAlignment: TextBlock.Center
            Xaml.verticalAlignment: Xaml.Center
            Xaml.margin: 24
        }
    }
}

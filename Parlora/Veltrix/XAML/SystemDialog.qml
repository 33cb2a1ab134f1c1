// The system's plain dialog: a dimmed overlay, a centred body with an optional title and
// message, and its buttons (two side by side in the grid, any other count stacked).
import QtQuick
import Runtime.Xaml 1.0

XGrid {
    objectName: "PopupBackground"
    background: "#99000000"
    opacity: 0

    XStyle { key: "DisableTextScaleFactor"; setters: ({ "fontSize": 20, "Xaml.margin": 6 }) }

    Image {
        objectName: "Background"
        Xaml.hitTestVisible: false
    }

    StackPanel {
        objectName: "PopupMain"
        Xaml.verticalAlignment: Xaml.Center
        Xaml.horizontalAlignment: Xaml.Center
        width: Math.min(560, parent ? parent.width - 48 : 560)
        background: Theme.darkAccentThemeColor
        Xaml.margin: 24

        TextBlock {
            objectName: "TitleElement"
            foreground: Theme.defaultLightTextColor
            fontSize: 26
            fontWeight: 700
            wrap: true
            Xaml.margin: 16
        }
        TextBlock {
            objectName: "MessageElement"
            foreground: Theme.defaultLightTextColor
            fontSize: 18
            wrap: true
            Xaml.margin: 16
        }
        XGrid {
            objectName: "ButtonsGridPlaceholderElement"
            columns: ["*", "*"]
            Xaml.margin: 10
        }
        StackPanel {
            objectName: "ButtonsStackPanelPlaceholderElement"
            Xaml.margin: 10
        }
    }
}

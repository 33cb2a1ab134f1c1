// The pack purchase screen: a full-screen backdrop, the balance header with the close
// button beside it, and the scrolling list of pack buttons (or the no-offers notice).
import QtQuick
import Runtime.Xaml 1.0

XGrid {
    objectName: "Root"
    background: "#283c5a"

    Image { objectName: "BackgroundImage"; fillMode: Image.Stretch; Xaml.hitTestVisible: false }

    XGrid {
        objectName: "LayoutRoot"
        rows: ["Auto", "*"]
        width: Math.min(parent.width, 640)
        Xaml.horizontalAlignment: Xaml.Center

        XGrid {
            objectName: "HeaderRow"
            columns: ["*", "Auto"]
            Xaml.margin: 12
            NinePatchButton {
                objectName: "HeaderStatus"
                height: 64
                fontSize: 26
                fontWeight: 700
                Xaml.margin: 4
            }
            ImageButton {
                objectName: "CloseButton"
                Xaml.column: 1
                width: 56
                height: 56
                Xaml.margin: 4
                Xaml.verticalAlignment: Xaml.Center
            }
        }

        Flickable {
            objectName: "ButtonsScroller"
            Xaml.row: 1
            Xaml.margin: 12
            clip: true
            contentWidth: width
            contentHeight: buttons.height
            StackPanel {
                id: buttons
                objectName: "_buttonsPanel"
                width: parent.width
            }
        }

        TextBlock {
            objectName: "NoItemsMessage"
            Xaml.row: 1
            wrap: true
            fontSize: 24
            foreground: "#ffffff"
            textAlignment: TextBlock.Center
            Xaml.verticalAlignment: Xaml.Center
            Xaml.margin: 24
        }
    }
}

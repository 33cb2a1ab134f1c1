// The mini-game panel: a tinted backdrop (a tap on it hides the panel) and a rounded
// card with a row of icons over a row of captions.
import QtQuick
import Runtime.Xaml 1.0

XGrid {
    objectName: "PopupGrid"
    background: "#99000000"

    Viewbox {
        objectName: "PopupViewbox"
        Xaml.margin: 16
        stretchDirection: Viewbox.DownOnly

        XGrid {
            objectName: "ResizingGrid"
            width: 460
            height: 230
            background: "#fff8ec"
            rows: ["150", "*"]

            NinePatchImage { objectName: "BackgroundImage"; Xaml.rowSpan: 2; Xaml.hitTestVisible: false }
            XGrid {
                objectName: "IconPlaceholder"
                rows: ["10", "*"]
                Xaml.margin: 8
            }
            XGrid {
                objectName: "TextGrid"
                Xaml.row: 1
                rows: ["*"]
                Xaml.margin: 8
            }
        }
    }
}

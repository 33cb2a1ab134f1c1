// The child-mode overlay: a transparent layer over the page (a press on it collapses the
// overlay) with a small box under the info button: the "Child mode" text and a switch.
// The box is centred on the line below the top rows; code sets its side and offsets.
import QtQuick
import Runtime.Xaml 1.0

XGrid {
    objectName: "LayoutRoot"
    background: "transparent"
    rows: ["0", "0", "*"]
    rowNames: ["topRow", "secondTopRow", ""]
    columns: ["0", "*", "0"]
    columnNames: ["leftColumn", "", "rightColumn"]

    Viewbox {
        objectName: "ChildOffViewBox"
        Xaml.row: 2
        Xaml.column: 1
        Xaml.verticalAlignment: Xaml.Start
        Xaml.horizontalAlignment: Xaml.End
        stretchDirection: Viewbox.DownOnly
        width: 220
        height: 64

        XGrid {
            objectName: "ContentGrid"
            width: 220
            height: 64
            columns: ["*", "Auto"]

            NinePatchImage {
                objectName: "BackgroundElement"
                Xaml.columnSpan: 2
                Xaml.hitTestVisible: false
            }
            TextBlock {
                objectName: "DescriptionText"
                foreground: "#283c5a"
                fontSize: 20
                fontWeight: 800
                Xaml.verticalAlignment: Xaml.Center
                Xaml.margin: 12
            }
            SwitchButton {
                objectName: "SwitchButton"
                Xaml.column: 1
                width: 80
                height: 36
                Xaml.verticalAlignment: Xaml.Center
                Xaml.rightMargin: 12
            }
        }
    }
}

// The food offer: a shelf (tall window) or a ribbon (wide window) with the title, the
// offers below it and the close button in the corner.
import QtQuick
import Runtime.Xaml 1.0

XGrid {
    objectName: "Root"
    background: "#99000000"
    rows: ["Auto", "Auto", "*"]

    Image {
        objectName: "headerBackgroundElement"
        fillMode: Image.PreserveAspectFit
        Xaml.row: 0
        Xaml.rowSpan: 2
        Xaml.horizontalAlignment: Xaml.Center
        width: Math.min(480, parent ? parent.width : 480)
        height: 120
        Xaml.hitTestVisible: false
    }
    TextBlock {
        objectName: "menuTitleElement"
        text: qsTr("More food")
        foreground: "white"
        fontSize: 32
        fontWeight: 800
        Xaml.row: 1
        Xaml.horizontalAlignment: Xaml.Center
        Xaml.verticalAlignment: Xaml.Center
    }
    StackPanel {
        objectName: "PacksStackPanel"
        Xaml.row: 2
        Xaml.horizontalAlignment: Xaml.Center
        Xaml.verticalAlignment: Xaml.Center
    }
    ImageButton {
        objectName: "CloseButton"
        width: 48
        height: 48
        Xaml.row: 0
        Xaml.horizontalAlignment: Xaml.End
        Xaml.verticalAlignment: Xaml.Start
        Xaml.margin: 8
    }
}

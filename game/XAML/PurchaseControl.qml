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
        Xaml.row: 0
        Xaml.rowSpan: 2
        Xaml.horizontalAlignment: Xaml.Center
        Xaml.verticalAlignment: Xaml.Center
    }
    StackPanel {
        objectName: "PacksStackPanel"
        Xaml.row: 2
        Xaml.horizontalAlignment: Xaml.Center
        Xaml.verticalAlignment: Xaml.Center

        // The free offer: a clip for food.
        XGrid {
            objectName: "WatchVideoElement"
            background: "#fff8ec"
            // Never wider than the offers' panel: a narrow window keeps the whole offer.
            width: Math.min(420, parent ? parent.width : 420)
            height: 130
            columns: ["Auto", "*", "Auto"]
            Xaml.margin: 5
            ImageButton {
                objectName: "WatchVideoButton"
                width: 110
                height: 110
                Xaml.column: 0
                Xaml.margin: 10
            }
            TextBlock {
                objectName: "PriceButtonTextElement"
                foreground: "#3b3a38"
                fontSize: 24
                fontWeight: 700
                wrap: true
                textAlignment: TextBlock.Center
                Xaml.column: 1
                Xaml.verticalAlignment: Xaml.Center
                Xaml.margin: 8
            }
            TextBlock {
                objectName: "AmountElement"
                foreground: "#3b3a38"
                fontSize: 25
                Xaml.column: 2
                Xaml.verticalAlignment: Xaml.Center
                Xaml.margin: 10
            }
        }

        // Said instead of the offers while there is nothing to offer.
        TextBlock {
            objectName: "NothingToOfferElement"
            foreground: "white"
            fontSize: 18
            fontWeight: 700
            wrap: true
            textAlignment: TextBlock.Center
            width: Math.min(420, parent ? parent.width : 420)
            Xaml.margin: 10
        }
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

// The postcard pager: the postcards in a slide panel, the arrows beside it, the share
// button below and the close button in the corner, over a dark layer; a white flash
// covers everything when it opens.
import QtQuick
import Runtime.Xaml 1.0

XGrid {
    objectName: "RootElement"
    background: "#e6203040"

    SlidePanel {
        objectName: "SlidePanelElement"
        Xaml.leftMargin: 64
        Xaml.topMargin: 64
        Xaml.rightMargin: 64
        Xaml.bottomMargin: 104
    }

    XGrid {
        objectName: "ButtonsGrid"
        columns: ["Auto", "*", "Auto"]
        rows: ["*", "Auto"]

        ImageButton {
            objectName: "LeftButton"
            width: 48
            height: 48
            Xaml.verticalAlignment: Xaml.Center
            Xaml.margin: 8
        }
        ImageButton {
            objectName: "RightButton"
            Xaml.column: 2
            width: 48
            height: 48
            Xaml.verticalAlignment: Xaml.Center
            Xaml.margin: 8
        }
        NinePatchButton {
            objectName: "ShareButton"
            Xaml.row: 1
            Xaml.column: 1
            height: 64
            fontSize: 24
            background: "#4a90d9"
            foreground: "white"
            Xaml.horizontalAlignment: Xaml.Center
            Xaml.margin: 20
        }
    }
    ImageButton {
        objectName: "CloseButton"
        width: 44
        height: 44
        Xaml.horizontalAlignment: Xaml.End
        Xaml.verticalAlignment: Xaml.Start
        Xaml.margin: 10
    }
    XGrid {
        objectName: "FlashElement"
        background: "white"
        opacity: 0
        Xaml.hitTestVisible: false
    }
}

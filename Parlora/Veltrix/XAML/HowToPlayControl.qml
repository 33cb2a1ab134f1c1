// The how-to-play page: a title bar with the close button and, below it, the scrolling
// column of rows that the page's text becomes, never wider than 720 px: it fills small
// windows and stands in the middle of wide ones. "phone" makes the title smaller. The
// texts' colours come from the theme where it sets them; these defaults suit the dark
// background.
import QtQuick
import Runtime.Xaml 1.0

XGrid {
    id: page
    objectName: "Root"
    background: "#283c5a"

    XStyle { key: "HowToPlaySubtitle"; setters: ({ "fontSize": 26, "Xaml.margin": 10, "foreground": "#ffd966" }) }
    XStyle { key: "HowToPlayItemImage"; setters: ({ "width": 32, "height": 32, "Xaml.verticalAlignment": Xaml.Start, "Xaml.margin": 4 }) }
    XStyle { key: "HowToPlayItemText"; setters: ({ "fontSize": 22, "Xaml.margin": 6, "foreground": "#ffffff" }) }
    XStyle { key: "PrivoImageButton"; setters: ({ "width": 120, "height": 120, "Xaml.margin": 10 }) }

    StateGroup {
        objectName: "DeviceType"
        states: [
            // A narrow window: a smaller title that wraps between the close button's margins.
            State { name: "phone"; PropertyChanges { target: title; fontSize: 24 } },
            State { name: "desktop" }
        ]
    }

    Image { objectName: "BackgroundImage"; fillMode: Image.Stretch; Xaml.hitTestVisible: false }

    // The column follows the window at every size (a width set by a state was left behind
    // by the next one: after a wide window a narrow one cut the rows at both edges), and
    // keeps a readable width in the middle of a wide one.
    XGrid {
        id: column
        objectName: "LayoutRoot"
        width: Math.min(720, page.width)
        rows: ["Auto", "*"]

        // At least as tall as the close button with its margin; a long title wraps and
        // the row grows, never running under the button.
        TextBlock {
            id: title
            objectName: "TitleElement"
            foreground: "#ffffff"
            fontSize: 30
            fontWeight: 800
            wrap: true
            textAlignment: TextBlock.Center
            Xaml.verticalAlignment: Xaml.Center
            Xaml.leftMargin: 72
            Xaml.rightMargin: 72
            Xaml.topMargin: 18
            Xaml.bottomMargin: 18
        }
        TextBlock { objectName: "WarningElement"; visible: false }
        Flickable {
            objectName: "ScrollViewElement"
            Xaml.row: 1
            Xaml.leftMargin: 16
            Xaml.rightMargin: 16
            clip: true
            contentWidth: width
            contentHeight: rows.height
            StackPanel {
                id: rows
                objectName: "ElementsPanel"
                width: parent.width
            }
        }
    }

    ImageButton {
        objectName: "CloseButton"
        width: 56
        height: 56
        Xaml.margin: 8
        Xaml.horizontalAlignment: Xaml.End
        Xaml.verticalAlignment: Xaml.Start
    }
}

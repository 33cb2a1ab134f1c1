// What to do with a finished recording: a title and four stacked buttons (play, save
// to Videos, upload, share) on the full-screen dialog background, with a close button.
// "phone" and "desktop" size the column.
import QtQuick
import Runtime.Xaml 1.0

XGrid {
    id: root
    objectName: "Root"
    background: "#cc203040"
    opacity: 0

    Image { objectName: "BackgroundImageElement"; fillMode: Image.PreserveAspectCrop; Xaml.hitTestVisible: false }

    StateGroup {
        objectName: "DeviceType"
        states: [
            // Never wider than the window less a margin each side: a narrow window keeps the buttons whole.
            State { name: "phone"; PropertyChanges { target: layoutRoot; width: Math.min(320, root.width - 24) } },
            State { name: "desktop"; PropertyChanges { target: layoutRoot; width: Math.min(440, root.width - 24) } }
        ]
        transitions: [ Transition { NumberAnimation { property: "width"; duration: 200 } } ]
    }

    XGrid {
        id: layoutRoot
        objectName: "LayoutRoot"
        width: Math.min(320, root.width - 24)
        rows: ["Auto", "Auto", "Auto", "Auto", "Auto"]
        Xaml.horizontalAlignment: Xaml.Center
        Xaml.verticalAlignment: Xaml.Center

        TextBlock {
            objectName: "TextBlockShareTo"
            foreground: "white"
            fontSize: 30
            fontWeight: 600
            wrap: true
            textAlignment: TextBlock.Center
            // Where the column fills a narrow window the title keeps clear of the close button.
            Xaml.topMargin: 8
            Xaml.bottomMargin: 8
            Xaml.leftMargin: root.width < 440 ? 52 : 8
            Xaml.rightMargin: root.width < 440 ? 52 : 8
        }
        NinePatchButton { objectName: "PlayButton"; Xaml.row: 1; height: 64; fontSize: 24; background: "#60ba6e"; foreground: "white" }
        NinePatchButton { objectName: "GalleryButton"; Xaml.topMargin: 12; Xaml.row: 2; height: 64; fontSize: 24; background: "#4a90d9"; foreground: "white" }
        NinePatchButton { objectName: "YoutubeButton"; Xaml.topMargin: 12; Xaml.row: 3; height: 64; fontSize: 24; background: "#d9534f"; foreground: "white" }
        XGrid {
            objectName: "row1"
            Xaml.row: 4
            Xaml.topMargin: 12
            NinePatchButton { objectName: "ShareButton"; height: 64; fontSize: 24; background: "#4a90d9"; foreground: "white" }
        }
    }
    ImageButton {
        objectName: "CloseButton"
        width: 44
        height: 44
        Xaml.horizontalAlignment: Xaml.End
        Xaml.verticalAlignment: Xaml.Start
        Xaml.margin: 12
    }
}

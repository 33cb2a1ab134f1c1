// The share menu of a picture: a title, the picture's preview and two
// buttons (save to Pictures, share) on the full-screen dialog background, with a close
// button. "phone" and "desktop" size the column.
import QtQuick
import Runtime.Xaml 1.0

XGrid {
    objectName: "Root"
    opacity: 0

    XGrid { objectName: "Background"; background: "#cc203040"; Xaml.hitTestVisible: false }
    Image { objectName: "BackgroundImage"; fillMode: Image.PreserveAspectCrop; Xaml.hitTestVisible: false }

    StateGroup {
        objectName: "DeviceType"
        states: [
            State { name: "phone"; PropertyChanges { target: layoutRoot; width: 300 } PropertyChanges { target: frame; height: 240 } },
            State { name: "desktop"; PropertyChanges { target: layoutRoot; width: 400 } PropertyChanges { target: frame; height: 340 } }
        ]
    }

    XGrid {
        id: layoutRoot
        objectName: "LayoutRoot"
        width: 300
        rows: ["Auto", "Auto", "Auto", "Auto"]
        Xaml.horizontalAlignment: Xaml.Center
        Xaml.verticalAlignment: Xaml.Center

        TextBlock {
            objectName: "TextBlockShareTo"
            foreground: "white"
            fontSize: 30
            fontWeight: 600
            wrap: true
            textAlignment: TextBlock.Center
            Xaml.margin: 8
        }
        XGrid {
            id: frame
            Xaml.row: 1
            height: 240
            Xaml.topMargin: 4
            Image {
                objectName: "ImagePreviewPlaceholder"
                fillMode: Image.PreserveAspectFit
            }
        }
        NinePatchButton { objectName: "GalleryButton"; Xaml.row: 2; Xaml.topMargin: 16; height: 64; fontSize: 24; background: "#4a90d9"; foreground: "white" }
        NinePatchButton { objectName: "ShareButton"; Xaml.row: 3; Xaml.topMargin: 12; height: 64; fontSize: 24; background: "#4a90d9"; foreground: "white" }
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

// The share sheet: a tinted layer and a panel with the share's title and description,
// a notice when the file is gone, and a column of actions. "phone" and "desktop" size
// the panel.
import QtQuick
import Runtime.Xaml 1.0

XGrid {
    id: root
    objectName: "Root"
    background: "#99000000"
    opacity: 0

    StateGroup {
        objectName: "DeviceType"
        states: [
            // A window narrower than the panel keeps a margin on both sides.
            State { name: "phone"; PropertyChanges { target: panel; width: Math.min(320, root.width - 16) } },
            State { name: "desktop"; PropertyChanges { target: panel; width: 420 } }
        ]
    }

    XGrid {
        id: panel
        objectName: "Panel"
        width: Math.min(320, root.width - 16)
        Xaml.horizontalAlignment: Xaml.Center
        Xaml.verticalAlignment: Xaml.Center

        NinePatchImage { objectName: "PanelBackground"; Xaml.hitTestVisible: false }

        XGrid {
            rows: ["Auto", "Auto", "Auto", "Auto", "Auto", "Auto", "Auto", "Auto", "Auto"]
            Xaml.margin: 20

            TextBlock {
                objectName: "TitleText"
                foreground: "#283c5a"
                fontSize: 24
                fontWeight: 600
                wrap: true
                textAlignment: TextBlock.Center
                Xaml.rightMargin: 36
                Xaml.leftMargin: 36
            }
            TextBlock {
                objectName: "DescriptionText"
                Xaml.row: 1
                foreground: "#283c5a"
                fontSize: 16
                wrap: true
                textAlignment: TextBlock.Center
                Xaml.topMargin: 6
            }
            TextBlock {
                objectName: "MissingText"
                Xaml.row: 2
                foreground: "#b03a2e"
                fontSize: 18
                fontWeight: 600
                wrap: true
                textAlignment: TextBlock.Center
                Xaml.topMargin: 10
            }
            TextBlock {
                objectName: "StatusText"
                Xaml.row: 3
                foreground: "#2e7d32"
                fontSize: 16
                wrap: true
                textAlignment: TextBlock.Center
                Xaml.topMargin: 10
            }
            NinePatchButton { objectName: "SaveCopyButton"; Xaml.row: 4; Xaml.topMargin: 12; height: 52; fontSize: 20; background: "#4a90d9"; foreground: "white" }
            NinePatchButton { objectName: "ShowInFolderButton"; Xaml.row: 5; Xaml.topMargin: 10; height: 52; fontSize: 20; background: "#4a90d9"; foreground: "white" }
            NinePatchButton { objectName: "CopyFileButton"; Xaml.row: 6; Xaml.topMargin: 10; height: 52; fontSize: 20; background: "#4a90d9"; foreground: "white" }
            NinePatchButton { objectName: "CopyLinkButton"; Xaml.row: 7; Xaml.topMargin: 10; height: 52; fontSize: 20; background: "#4a90d9"; foreground: "white" }
            NinePatchButton { objectName: "EmailButton"; Xaml.row: 8; Xaml.topMargin: 10; height: 52; fontSize: 20; background: "#60ba6e"; foreground: "white" }
        }
        ImageButton {
            objectName: "CloseButton"
            width: 40
            height: 40
            Xaml.horizontalAlignment: Xaml.End
            Xaml.verticalAlignment: Xaml.Start
            Xaml.margin: 8
        }
    }
}

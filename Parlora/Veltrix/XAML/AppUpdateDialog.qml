// The app-update banner: slides in at the top of the page, below the top row (a status
// bar's height). The update layout has an icon, the title and a button-like strip; the
// notice layout a title and the message. A tap anywhere on the banner opens its address.
import QtQuick
import Runtime.Xaml 1.0

XGrid {
    objectName: "RootLayout"
    rows: ["0", "Auto", "*"]
    rowNames: ["topRow", "", ""]

    StateGroup {
        objectName: "DeviceType"
        states: [
            State { name: "phone"; PropertyChanges { target: main; width: 380 } },
            State { name: "desktop"; PropertyChanges { target: main; width: 520 } }
        ]
    }

    XGrid {
        id: main
        objectName: "MainGrid"
        Xaml.row: 1
        width: 380
        height: 120
        Xaml.horizontalAlignment: Xaml.Center
        Xaml.margin: 8

        NinePatchImage { objectName: "BackgroundElement"; Xaml.hitTestVisible: false }

        XGrid {
            objectName: "UpdateMessageGrid"
            columns: ["Auto", "*"]
            rows: ["*", "44"]
            background: "transparent"
            Xaml.margin: 16

            Image {
                objectName: "IconElement"
                Xaml.rowSpan: 2
                width: 76
                height: 76
                fillMode: Image.PreserveAspectFit
                Xaml.verticalAlignment: Xaml.Center
                Xaml.rightMargin: 12
            }
            Viewbox {
                objectName: "TitleTextElement"
                Xaml.column: 1
                stretchDirection: Viewbox.DownOnly
                Xaml.horizontalAlignment: Xaml.Start
                Xaml.verticalAlignment: Xaml.Center
                TextBlock {
                    objectName: "TitleTextBlock"
                    foreground: "#283c5a"
                    fontSize: 22
                    fontWeight: 800
                }
            }
            XGrid {
                objectName: "UpdateButton"
                Xaml.row: 1
                Xaml.column: 1
                columns: ["Auto", "*"]
                height: 40
                background: "#60ba6e"
                Image {
                    objectName: "ButtonIconElement"
                    width: 28
                    height: 28
                    fillMode: Image.PreserveAspectFit
                    Xaml.verticalAlignment: Xaml.Center
                    Xaml.margin: 6
                }
                TextBlock {
                    objectName: "ButtonTextBlock"
                    Xaml.column: 1
                    foreground: "white"
                    fontSize: 18
                    fontWeight: 700
                    Xaml.verticalAlignment: Xaml.Center
                }
            }
        }

        XGrid {
            objectName: "PolicyMessageGrid"
            background: "transparent"
            Xaml.margin: 12
            TextBlock {
                objectName: "MessageTextBlock"
                foreground: "#283c5a"
                fontSize: 18
                fontWeight: 600
                wrap: true
                textAlignment: TextBlock.Center
                Xaml.verticalAlignment: Xaml.Center
                Xaml.rightMargin: 36
                Xaml.leftMargin: 36
            }
        }

        ImageButton {
            objectName: "CloseButton"
            width: 36
            height: 36
            Xaml.horizontalAlignment: Xaml.End
            Xaml.verticalAlignment: Xaml.Start
            Xaml.margin: 4
        }
    }
}

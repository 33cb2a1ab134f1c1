// The themed dialog: a tinted overlay, a nine-patch body with a title in capitals, a
// message, a row of equal buttons and a close button in the corner. "phone" and
// "desktop" size the body for small and large windows.
import QtQuick
import Runtime.Xaml 1.0

XGrid {
    objectName: "PopupBackground"
    background: "#99000000"
    opacity: 0

    XStyle { key: "DefaultSmallButton"; setters: ({ "Xaml.margin": 8, "height": 64 }) }

    StateGroup {
        objectName: "DeviceType"
        states: [
            State { name: "phone"; PropertyChanges { target: main; width: 380; height: 420 } },
            // A desktop window is larger than the dialog: it keeps its size there.
            State {
                name: "desktop"
                PropertyChanges { target: main; width: 560; height: 480 }
                PropertyChanges { target: viewbox; stretchDirection: Viewbox.DownOnly }
            }
        ]
    }

    Image { objectName: "Background"; Xaml.hitTestVisible: false }

    Viewbox {
        id: viewbox
        objectName: "PopupViewbox"
        Xaml.margin: 12

        XGrid {
            id: main
            objectName: "PopupMain"
            width: 380
            height: 420
            background: "#fff8ec"

            NinePatchImage { objectName: "BackgroundImage"; Xaml.hitTestVisible: false }

            XGrid {
                objectName: "PopupInner"
                rows: ["Auto", "*", "Auto"]
                Xaml.margin: 20

                TextBlock {
                    objectName: "TitleElement"
                    foreground: "#283c5a"
                    fontSize: 30
                    fontWeight: 800
                    wrap: true
                    textAlignment: TextBlock.Center
                    Xaml.margin: 8
                }
                XGrid {
                    objectName: "ContentElement"
                    Xaml.row: 1
                    TextBlock {
                        objectName: "MessageElement"
                        foreground: "#283c5a"
                        fontSize: 22
                        wrap: true
                        textAlignment: TextBlock.Center
                        Xaml.verticalAlignment: Xaml.Center
                        Xaml.margin: 8
                    }
                }
                XGrid {
                    objectName: "ButtonsGridPlaceholderElement"
                    Xaml.row: 2
                    NinePatchButton { objectName: "OKButton" }
                    NinePatchButton { objectName: "CancelButton" }
                }
            }
            ImageButton {
                objectName: "CloseButtonElement"
                width: 44
                height: 44
                Xaml.horizontalAlignment: Xaml.End
                Xaml.verticalAlignment: Xaml.Start
            }
        }
    }
}

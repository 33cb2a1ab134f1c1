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
            State { name: "phone"; PropertyChanges { target: main; preferredWidth: 380; minimumHeight: 420 } },
            // A desktop window is larger than the dialog: it keeps its size there.
            State {
                name: "desktop"
                PropertyChanges { target: main; preferredWidth: 560; minimumHeight: 480 }
                PropertyChanges { target: viewbox; stretchDirection: Viewbox.DownOnly }
            }
        ]
    }

    Image { objectName: "Background"; Xaml.hitTestVisible: false }

    Viewbox {
        id: viewbox
        objectName: "PopupViewbox"
        Xaml.margin: 12

        // The box scales the body at the body's set size, not at its content's: the
        // message wraps at the body's width, and a long one makes the body taller (the
        // box shrinks it only when it is taller than the window).
        Item {
            implicitWidth: main.width
            implicitHeight: main.height

            XGrid {
                id: main
                objectName: "PopupMain"
                property real preferredWidth: 380
                property real minimumHeight: 420
                // A narrower window narrows the body, so that the text keeps its size.
                width: viewbox.width > 0 ? Math.min(preferredWidth, viewbox.width) : preferredWidth
                height: Math.max(minimumHeight, implicitHeight)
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
}

// The rate dialog: a tinted layer and a body with the question and three stacked
// buttons ("rate it" first). "phone" and "desktop" size the body.
import QtQuick
import Runtime.Xaml 1.0

XGrid {
    objectName: "PopupBackground"
    background: "#99000000"
    opacity: 0

    StateGroup {
        objectName: "DeviceType"
        states: [
            State { name: "phone"; PropertyChanges { target: viewbox; stretchDirection: Viewbox.Both } },
            State { name: "desktop"; PropertyChanges { target: viewbox; stretchDirection: Viewbox.DownOnly } }
        ]
    }

    Image { objectName: "Background"; Xaml.hitTestVisible: false }

    Viewbox {
        id: viewbox
        objectName: "PopupViewbox"
        Xaml.margin: 16

        // A fixed-size box: the view box scales the dialog as a whole.
        Item {
            width: 400
            height: 420

            XGrid {
                objectName: "PopupMain"
                width: 400
                height: 420

                NinePatchImage { objectName: "BackgroundImage"; Xaml.hitTestVisible: false }

                XGrid {
                    objectName: "RateGridElement"
                    rows: ["*", "Auto", "Auto", "Auto"]
                    Xaml.margin: 24

                    TextBlock {
                        objectName: "RateTitleElement"
                        foreground: "#283c5a"
                        fontSize: 26
                        fontWeight: 600
                        wrap: true
                        textAlignment: TextBlock.Center
                        Xaml.verticalAlignment: Xaml.Center
                        Xaml.margin: 8
                    }
                    NinePatchButton { objectName: "ButtonRateIt"; Xaml.row: 1; height: 64; fontSize: 26; background: "#60ba6e"; foreground: "white"; Xaml.margin: 6 }
                    NinePatchButton { objectName: "ButtonNotNow"; Xaml.row: 2; height: 64; fontSize: 26; background: "#c8ced6"; foreground: "#283c5a"; Xaml.margin: 6 }
                    NinePatchButton { objectName: "ButtonDontLike"; Xaml.row: 3; height: 64; fontSize: 26; background: "#c8ced6"; foreground: "#283c5a"; Xaml.margin: 6 }
                }
            }
        }
    }
}

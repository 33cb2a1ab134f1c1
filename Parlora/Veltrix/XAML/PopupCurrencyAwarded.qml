// The reward popup: a tinted overlay and a body with the pack picture, the amount and,
// in the spinner-and-button layout, a loading ring that gives way to a watch-another button.
import QtQuick
import Runtime.Xaml 1.0

XGrid {
    objectName: "Root"
    background: "#99000000"

    Image { objectName: "Background"; Xaml.hitTestVisible: false }

    // The body keeps its designed size in a large window and shrinks to fit a small one.
    Viewbox {
        objectName: "popupViewbox"
        Xaml.margin: 24
        stretchDirection: Viewbox.DownOnly

        // The box scales its child at the child's own size; the body's set height (shorter
        // in the layout without the watch-another area) is that size, not its content's.
        Item {
            implicitWidth: popupGrid.width
            implicitHeight: popupGrid.height

            XGrid {
                id: popupGrid
                objectName: "PopupGrid"
                width: 360
                height: 470
                background: "#fff8ec"
                rows: ["*", "Auto", "Auto", "Auto"]

                NinePatchImage { objectName: "BackgroundImage"; Xaml.rowSpan: 4; Xaml.hitTestVisible: false }
                // The pack picture, centred in the space above the amount.
                XGrid {
                    objectName: "CurrencyLayout"
                    width: 320
                    height: 200
                    Xaml.verticalAlignment: Xaml.Center
                    Image { objectName: "PackImage"; fillMode: Image.PreserveAspectFit; Xaml.margin: 24 }
                }
                TextBlock {
                    objectName: "RewardAmount"
                    Xaml.row: 1
                    foreground: "#283c5a"
                    fontSize: 44
                    fontWeight: 800
                    textAlignment: TextBlock.Center
                    Xaml.margin: 8
                }
                Rectangle { objectName: "DividerLine"; Xaml.row: 2; height: 2; color: "#c8b89a"; Xaml.margin: 12 }
                XGrid {
                    objectName: "WatchAnotherGrid"
                    Xaml.row: 3
                    height: 90
                    Viewbox {
                        objectName: "LoadingIndicatorViewbox"
                        width: 60
                        height: 60
                        ProgressRing { objectName: "Ring"; isActive: true; width: 60; height: 60 }
                    }
                    NinePatchButton {
                        objectName: "WatchAnother"
                        Xaml.margin: 12
                        fontSize: 24
                        visible: false
                    }
                }
                ImageButton {
                    objectName: "CloseButton"
                    width: 44
                    height: 44
                    Xaml.horizontalAlignment: Xaml.End
                    Xaml.verticalAlignment: Xaml.Start
                }
            }
        }
    }
}

// The game page: the scene (the character's canvas and the button layer over it) scaled
// into the root, which the page sizes to the scene's shape and centres in the window on
// black; the banner area above the scene.
import QtQuick
import Runtime.Xaml 1.0

XGrid {
    objectName: "PageRoot"
    background: "black"

    XGrid {
        objectName: "RootLayout"
        background: "black"

        // The 320 x 480 scene; the page scales and shifts it to the root's size.
        Item {
            objectName: "scaledScene"
            width: 320
            height: 480
            Xaml.horizontalAlignment: Xaml.Start
            Xaml.verticalAlignment: Xaml.Start

            Item {
                objectName: "engineCanvas"
                width: 320
                height: 480
            }

            XGrid {
                objectName: "bannerGrid"
                width: 320
                height: 50
                Xaml.hitTestVisible: false
            }

            // The buttons over the scene: round buttons along the top, the fart and scratch
            // buttons down the left, the food tray at the bottom right.
            XGrid {
                objectName: "buttonGrid"
                width: 320
                height: 480
                rows: ["Auto", "*", "*", "*", "*", "Auto", "Auto"]
                rowNames: ["buttonGridTopRow"]
                columns: ["Auto", "*", "*", "*", "*", "*", "Auto"]

                StackPanel {
                    objectName: "topRowButtonsStackPanel"
                    Xaml.row: 0
                    Xaml.column: 0
                    Xaml.columnSpan: 7

                    XGrid {
                        objectName: "buttonGridBaseRow"
                        columns: ["Auto", "Auto", "*", "Auto", "Auto"]
                        Xaml.margin: 4
                    }
                }

                CardboardControl {
                    objectName: "cardboardSign"
                    Xaml.row: 1
                    Xaml.rowSpan: 4
                    Xaml.column: 0
                    Xaml.columnSpan: 7
                    Xaml.horizontalAlignment: Xaml.Start
                    Xaml.verticalAlignment: Xaml.Center
                }
            }
        }
    }
}

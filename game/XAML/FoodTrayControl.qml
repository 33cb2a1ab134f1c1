// The food button with its count, and the tray of food buttons that opens above it (to
// its left once the page turns it for a wide window).
import QtQuick
import Runtime.Xaml 1.0

Item {
    objectName: "LayoutRoot"
    width: 64
    height: 64

    Item {
        objectName: "TrayGrid"
        width: 64
        height: 64

        Image {
            id: trayImage
            objectName: "TrayImage"
            source: "image://vx/Assets/Buttons/food_tray.png"
            width: 72
            height: 412
            x: -4
            y: -344
            visible: false
            fillMode: Image.Stretch
            Xaml.hitTestVisible: false
        }

        // The six foods, bottom-up above the button, scaled to the tray's width.
        Item {
            id: trayHolder
            width: 64
            height: 336
            y: -336
            visible: false
            StackPanel {
                objectName: "TrayPanel"
                x: 2
                y: 8
                width: 120
                scale: 0.5
                transformOrigin: Item.TopLeft
            }
        }
    }

    Item {
        objectName: "FoodGrid"
        width: 64
        height: 64
        ImageButton {
            objectName: "FoodButton"
            width: 64
            height: 64
        }
        XGrid {
            objectName: "FoodAmountContainer"
            width: 30
            height: 22
            x: 34
            y: -2
            Xaml.hitTestVisible: false
            Image {
                source: "image://vx/Assets/Buttons/food_counter.png"
                anchors.fill: parent
            }
            TextBlock {
                objectName: "FoodAmount"
                foreground: "white"
                fontSize: 14
                fontWeight: 700
                textAlignment: TextBlock.Center
                Xaml.horizontalAlignment: Xaml.Center
                Xaml.verticalAlignment: Xaml.Center
            }
        }
    }

    StateGroup {
        objectName: "TrayStates"
        states: [ State { name: "trayclosed" },
                  State { name: "trayopen"
                          PropertyChanges { target: trayImage; visible: true }
                          PropertyChanges { target: trayHolder; visible: true } } ]
    }
    StateGroup {
        objectName: "LayoutStates"
        states: [ State { name: "phone" }, State { name: "desktop" } ]
    }
}

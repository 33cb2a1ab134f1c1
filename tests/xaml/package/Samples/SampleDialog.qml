// A dialog-like page for the layer's tests and screenshots: a tinted overlay, a star
// grid of buttons, a title, two visual state groups (DeviceType and Emphasis) and a
// fade transition.
import QtQuick
import Runtime.Xaml 1.0

XGrid {
    id: root
    objectName: "PopupBackground"
    background: "#80000000"

    XStyle { key: "BigText"; setters: ({ "font.pixelSize": 12 }) }

    StateGroup {
        objectName: "DeviceType"
        states: [
            State { name: "phone"; PropertyChanges { target: title; font.pixelSize: 20 } },
            State { name: "desktop"; PropertyChanges { target: title; font.pixelSize: 36 } }
        ]
    }

    StateGroup {
        objectName: "Emphasis"
        states: [
            State { name: "Normal"; PropertyChanges { target: title; opacity: 1 } },
            State { name: "Dimmed"; PropertyChanges { target: title; opacity: 0.25 } }
        ]
        transitions: [
            Transition { NumberAnimation { property: "opacity"; duration: 200 } }
        ]
    }

    XGrid {
        id: panel
        objectName: "PopupMain"
        background: Theme.darkAccentThemeColor
        rows: ["Auto", "*", "80"]
        Xaml.margin: 24

        Text {
            id: title
            objectName: "TitleElement"
            text: "Sample dialog"
            color: Theme.defaultLightTextColor
            font.pixelSize: 28
            horizontalAlignment: Text.AlignHCenter
            Xaml.margin: 12
        }

        Image {
            objectName: "BackgroundImage"
            Xaml.row: 1
            Xaml.hitTestVisible: false
            fillMode: Image.PreserveAspectFit
        }

        XGrid {
            objectName: "ButtonsGridPlaceholderElement"
            Xaml.row: 2
            columns: ["*", "2*", "*"]

            Rectangle { objectName: "FirstButton"; color: "#d04040"; Xaml.margin: 6 }
            Rectangle { objectName: "SecondButton"; color: "#40a040"; Xaml.column: 1; Xaml.margin: 6 }
            Rectangle { objectName: "ThirdButton"; color: "#4040d0"; Xaml.column: 2; Xaml.margin: 6 }
        }
    }
}

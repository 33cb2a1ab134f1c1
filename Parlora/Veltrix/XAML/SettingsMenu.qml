// The settings menu: a title bar with a back button over a scrolling column of groups
// (child mode, violence, notifications, settings, development). "phone" fills the
// width; "desktop" keeps the column at a readable width in the middle.
import QtQuick
import Runtime.Xaml 1.0

XGrid {
    objectName: "RootGrid"
    rows: ["Auto", "*"]
    background: "#f4efe6"

    XStyle { key: "SettingsGroupTitleText"; setters: ({ "fontSize": 26, "fontWeight": 800, "foreground": "#283c5a", "Xaml.topMargin": 18, "Xaml.bottomMargin": 6 }) }
    XStyle { key: "SettingsItemCheckbox"; setters: ({ "fontSize": 20, "foreground": "#1e2a3c", "Xaml.topMargin": 6 }) }
    XStyle { key: "SettingsItemDescription"; setters: ({ "fontSize": 15, "foreground": "#5d6673", "Xaml.leftMargin": 30, "Xaml.bottomMargin": 8 }) }
    XStyle { key: "SettingsItemButtonText"; setters: ({ "fontSize": 20, "fontWeight": 700, "foreground": "#1e2a3c", "Xaml.topMargin": 8 }) }

    StateGroup {
        objectName: "platform"
        states: [
            State { name: "phone"; PropertyChanges { target: column; width: scroller.width - 32 } },
            State { name: "desktop"; PropertyChanges { target: column; width: Math.min(720, scroller.width - 64) } }
        ]
    }

    XGrid {
        objectName: "TitleBar"
        columns: ["Auto", "*"]
        background: "#283c5a"
        height: 64

        XButton {
            objectName: "BackButton"
            content: "\u2039"
            fontSize: 30
            width: 56
            height: 48
            Xaml.margin: 8
            visible: false
        }
        TextBlock {
            objectName: "SettingsTitle"
            Xaml.column: 1
            foreground: "#ffffff"
            fontSize: 28
            fontWeight: 800
            Xaml.verticalAlignment: Xaml.Center
            Xaml.leftMargin: 16
            Xaml.rightMargin: 16
        }
    }

    Flickable {
        id: scroller
        objectName: "LayoutRoot"
        Xaml.row: 1
        clip: true
        contentWidth: width
        contentHeight: column.height + 40
        boundsBehavior: Flickable.StopAtBounds

        StackPanel {
            id: column
            objectName: "MainStackPanel"
            x: (scroller.width - width) / 2
            y: 8

            StackPanel {
                objectName: "SettingsPanel"
                StackPanel { objectName: "ViolenceGroup" }
                StackPanel { objectName: "NotificationsGroup" }
                StackPanel { objectName: "SettingsGroup" }
                StackPanel { objectName: "ChildModeGroup" }
                StackPanel { objectName: "DebugGroup" }
            }
        }
    }
}

// The developers' settings: a back button above the settings panel.
import QtQuick
import Runtime.Xaml 1.0

XGrid {
    objectName: "RootGrid"
    background: "#f4f4f4"
    rows: ["Auto", "*"]

    XButton {
        objectName: "BtnBack"
        content: "Back"
        fontSize: 16
        Xaml.margin: 12
        Xaml.horizontalAlignment: Xaml.Start
    }
    XGrid {
        objectName: "MainView"
        Xaml.row: 1
        Xaml.leftMargin: 24
        Xaml.rightMargin: 24
        Xaml.bottomMargin: 12
    }
}

// The page a rewarded clip is shown on: black under the clip player, and test mode's
// debug panel (a simulated clip) in the middle with its watch and skip buttons.
import QtQuick
import Runtime.Xaml 1.0

XGrid {
    objectName: "LayoutRoot"
    background: "black"

    XGrid {
        objectName: "debugGrid"
        width: 300
        height: 160
        rows: ["*", "Auto"]
        background: "#f02a3440"
        Xaml.horizontalAlignment: Xaml.Center
        Xaml.verticalAlignment: Xaml.Center

        TextBlock {
            text: "Simulated clip (test mode)"
            foreground: "#ffffff"
            fontSize: 18
            wrap: true
            textAlignment: TextBlock.Center
            Xaml.horizontalAlignment: Xaml.Center
            Xaml.verticalAlignment: Xaml.Center
            Xaml.margin: 12
        }
        StackPanel {
            Xaml.row: 1
            orientation: StackPanel.Horizontal
            Xaml.horizontalAlignment: Xaml.Center
            Xaml.margin: 12
            XButton { objectName: "WatchButton"; content: "Watch"; fontSize: 16; width: 110; Xaml.margin: 6 }
            XButton { objectName: "SkipButton"; content: "Skip"; fontSize: 16; width: 110; Xaml.margin: 6 }
        }
    }
}

// The clip preview: the engine draws the recorded frames into "engineCanvas", fitted to
// the window over a dark backdrop; the stop button sits in the top right corner.
import QtQuick
import Runtime.Xaml 1.0

XGrid {
    objectName: "RootLayout"
    background: "#f0101014"

    Item {
        objectName: "engineCanvas"
        clip: true
        Xaml.hitTestVisible: false
    }

    ImageButton {
        objectName: "stopButton"
        width: 72
        height: 72
        Xaml.horizontalAlignment: Xaml.End
        Xaml.verticalAlignment: Xaml.Start
        Xaml.margin: 16
    }
}

// Press targets: a hit-testable root grid with a picture that presses go through, and a
// badge on top that is hit-testable itself.
import QtQuick
import Runtime.Xaml 1.0

XGrid {
    objectName: "RootGrid"
    background: "#30306080"

    Rectangle {
        objectName: "Picture"
        color: "#8080c0"
        Xaml.margin: 10
        Xaml.hitTestVisible: false
    }

    Rectangle {
        objectName: "Badge"
        color: "#c08080"
        width: 20; height: 20
        Xaml.horizontalAlignment: Xaml.End
        Xaml.verticalAlignment: Xaml.Start
    }
}

// A layer of buttons over the character: a 60 x 60 button at the top left and nothing
// drawn elsewhere.
import QtQuick
import Runtime.Xaml 1.0

XGrid {
    Rectangle {
        objectName: "Button"
        color: "#c04040"
        width: 60; height: 60
        Xaml.horizontalAlignment: Xaml.Start
        Xaml.verticalAlignment: Xaml.Start
    }
}

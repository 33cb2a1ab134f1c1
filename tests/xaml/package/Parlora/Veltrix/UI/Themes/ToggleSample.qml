// Template of the test's markup-created control: binds the control vocabulary.
import QtQuick
import Runtime.Xaml 1.0

XGrid {
    objectName: "RootGrid"
    background: control.background

    Text {
        objectName: "Label"
        text: "on"
        color: control.foreground
        font.family: control.fontFamily
        font.pixelSize: control.fontSize
        font.weight: control.fontWeight
        Xaml.leftMargin: control.leftPadding
        Xaml.topMargin: control.topPadding
        Xaml.horizontalAlignment: control.horizontalContentAlignment
        Xaml.verticalAlignment: control.verticalContentAlignment
    }
}

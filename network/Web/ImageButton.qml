// A picture that acts as a button; the whole picture is its hit target.
import QtQuick
import Runtime.Xaml 1.0

XGrid {
    objectName: "LayoutRoot"
    background: "transparent"

    Image {
        objectName: "Image"
        fillMode: Image.PreserveAspectFit
    }
}

// Another template for the test's templated control (no "Label" part).
import QtQuick
import Runtime.Xaml 1.0

XGrid {
    objectName: "RootGrid"
    background: "#802020"
}

// The memory read-out's place: an empty, see-through panel.
import QtQuick
import Runtime.Xaml 1.0

XGrid {
    objectName: "RootGrid"
    Xaml.hitTestVisible: false
}

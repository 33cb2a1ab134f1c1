// Default look of NinePatchImage: one BorderImage whose nine-grid the control sets.
import QtQuick
import Runtime.Xaml 1.0

XGrid {
    objectName: "RootGrid"

    BorderImage {
        objectName: "backgroundImage"
        Xaml.hitTestVisible: false
    }
}

// The wide layout's first screen: the header over the categories and the add-ons side by side.
import QtQuick

Rectangle {
    objectName: "LayoutRoot"
    color: "#f4f6fa"
    // The two lists' items have fixed widths: on a wider window the pair is centred, so
    // that no empty band is left on the right.
    readonly property real listsLeft: Math.max(24, (width - (412.5 + 24 + 667.5)) / 2)

    Item {
        objectName: "headerHost"
        width: parent.width
        height: 88
    }
    Item {
        objectName: "categoriesHost"
        x: parent.listsLeft; y: 100
        width: 412.5
        height: parent.height - y
    }
    Item {
        objectName: "addOnsHost"
        x: parent.listsLeft + 412.5 + 24; y: 100
        width: parent.width - x - 24
        height: parent.height - y
    }
}

// The wide layout's first screen: the header over the categories and the add-ons side by side.
import QtQuick

Rectangle {
    objectName: "LayoutRoot"
    color: "#f4f6fa"

    Item {
        objectName: "headerHost"
        width: parent.width
        height: 88
    }
    Item {
        objectName: "categoriesHost"
        x: 24; y: 100
        width: 412.5
        height: parent.height - y
    }
    Item {
        objectName: "addOnsHost"
        x: 24 + 412.5 + 24; y: 100
        width: parent.width - x - 24
        height: parent.height - y
    }
}

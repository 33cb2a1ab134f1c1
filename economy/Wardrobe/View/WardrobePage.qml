// The wardrobe page: one panel that holds the wardrobe's screens.
import QtQuick

Rectangle {
    objectName: "LayoutRoot"
    color: "#f4f6fa"

    Item {
        objectName: "ParentViewGroup"
        anchors.fill: parent
        clip: true
    }
}

// A wardrobe list (WardrobeCategoriesView): the header, the scrolling entries and the empty-list text.
import QtQuick

Item {
    objectName: "LayoutRoot"

    Item {
        objectName: "headerHost"
        width: parent.width
        height: 88
    }
    Flickable {
        objectName: "scroller"
        y: parent.children[0].visible ? 100 : 12
        width: parent.width
        height: parent.height - y
        clip: true
        contentWidth: width
        // Presses belong to the entries; the wheel scrolls.
        interactive: false
        WheelHandler {
            onWheel: (event) => {
                const list = parent
                list.contentY = Math.max(0, Math.min(list.contentHeight - list.height, list.contentY - event.angleDelta.y))
            }
        }
        contentHeight: itemPanel.height
        Item {
            id: itemPanel
            objectName: "itemPanel"
        }
    }
    Text {
        objectName: "emptyText"
        anchors.centerIn: parent
        font.pixelSize: 26
        color: "#5a6b85"
        visible: false
    }
}

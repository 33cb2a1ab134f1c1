// One entry of a wardrobe list: the icon, the title, and (for add-ons) the on/off switch.
import QtQuick

Rectangle {
    id: root
    objectName: "LayoutRoot"
    property bool selected: false
    property bool frameVisible: true
    property bool category: false
    height: 120
    radius: 16
    color: selected ? "#fff4d6" : "#ffffff"
    border.color: frameVisible ? (selected ? "#f6b21b" : "#d7dde6") : "transparent"
    border.width: 3

    Rectangle {
        objectName: "iconFrame"
        x: 12; y: 12
        width: 96; height: 96; radius: 12
        color: "#eef1f6"
        clip: true
        Image {
            objectName: "iconImage"
            anchors.fill: parent
            fillMode: Image.PreserveAspectFit
            asynchronous: false
        }
    }
    Text {
        objectName: "itemTitle"
        x: 124
        width: parent.width - x - (root.category ? 16 : 230)
        anchors.verticalCenter: parent.verticalCenter
        font.pixelSize: root.category ? 29 : 24
        font.bold: true
        color: "#24324a"
        elide: Text.ElideRight
        maximumLineCount: 2
        wrapMode: Text.WordWrap
    }
    Item {
        objectName: "buttonsHost"
        x: parent.width - width - 16
        width: 200; height: 72
        anchors.verticalCenter: parent.verticalCenter
    }
}

// The wardrobe's header: the gold-coin balance, the get-more button and the close button.
import QtQuick

Rectangle {
    objectName: "LayoutRoot"
    height: 88
    color: "#2b4a78"

    Row {
        x: 24
        anchors.verticalCenter: parent.verticalCenter
        spacing: 12
        Rectangle {
            width: 40; height: 40; radius: 20
            color: "#f6c343"; border.color: "#b07d00"; border.width: 3
            anchors.verticalCenter: parent.verticalCenter
        }
        Text {
            objectName: "balanceText"
            anchors.verticalCenter: parent.verticalCenter
            font.pixelSize: 30; font.bold: true; color: "white"
        }
    }
    Rectangle {
        objectName: "getMoreButton"
        x: parent.width - width - 112
        width: 150; height: 64; radius: 14
        anchors.verticalCenter: parent.verticalCenter
        color: "#4cc24c"; border.color: "#2a7a2a"; border.width: 3
        Text {
            objectName: "getMoreText"
            anchors.centerIn: parent
            horizontalAlignment: Text.AlignHCenter
            font.pixelSize: 20; font.bold: true; color: "white"
        }
    }
    Rectangle {
        objectName: "closeButton"
        x: parent.width - width - 24
        width: 64; height: 64; radius: 32
        anchors.verticalCenter: parent.verticalCenter
        color: "#d9534f"; border.color: "#8c2a27"; border.width: 3
        Text { anchors.centerIn: parent; text: "\u2715"; font.pixelSize: 30; font.bold: true; color: "white" }
    }
}

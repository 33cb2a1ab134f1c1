// The add-on preview: the header, the sliding pages, and the position with the paging buttons.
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
        objectName: "slideHost"
        y: 96
        width: parent.width
        height: parent.height - 96 - 64
    }
    Row {
        anchors.horizontalCenter: parent.horizontalCenter
        y: parent.height - 60
        spacing: 24
        Rectangle {
            objectName: "prevButton"
            width: 56; height: 56; radius: 28; color: "#2b4a78"
            Text { anchors.centerIn: parent; text: "\u25C0"; font.pixelSize: 24; color: "white" }
        }
        Row {
            anchors.verticalCenter: parent.verticalCenter
            Text { objectName: "positionText"; font.pixelSize: 28; font.bold: true; color: "#24324a" }
            Text { objectName: "countText"; font.pixelSize: 28; color: "#5a6b85" }
        }
        Rectangle {
            objectName: "nextButton"
            width: 56; height: 56; radius: 28; color: "#2b4a78"
            Text { anchors.centerIn: parent; text: "\u25B6"; font.pixelSize: 24; color: "white" }
        }
    }
}

// One page of the add-on preview: the large picture, the add-on's title and its buttons.
import QtQuick

Item {
    objectName: "LayoutRoot"

    Rectangle {
        objectName: "pictureFrame"
        x: 24; y: 12
        width: parent.width - 48
        height: parent.height - 132
        radius: 18
        color: "#eef1f6"
        border.color: "#d7dde6"; border.width: 3
        clip: true
        Image {
            objectName: "backgroundImage"
            anchors.fill: parent
            anchors.margins: 6
            fillMode: Image.PreserveAspectFit
        }
    }
    Item {
        objectName: "wardrobeItemInfoLayout"
        x: 24
        y: parent.height - 112
        width: parent.width - 48
        height: 100
        Text {
            objectName: "itemTitleTextBlock"
            width: parent.width / 2 - 12
            anchors.verticalCenter: parent.verticalCenter
            font.pixelSize: 30; font.bold: true
            color: "#24324a"
            elide: Text.ElideRight
        }
        Item {
            objectName: "buttonsHost"
            x: parent.width / 2
            width: parent.width / 2
            height: 72
            anchors.verticalCenter: parent.verticalCenter
        }
    }
}

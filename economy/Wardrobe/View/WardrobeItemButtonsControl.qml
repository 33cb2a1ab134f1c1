// The row of buttons under a wardrobe item: recycle and share on the left, the add-on's
// main action on the right (buy, download or update, progress, or the on/off switch).
import QtQuick

Item {
    id: root
    objectName: "LayoutRoot"
    property int layoutMode: 1
    property bool darkTheme: false
    implicitHeight: 72

    Item {
        objectName: "middleGrid"
        anchors.fill: parent

        Row {
            objectName: "middleGridLeftColumn"
            width: root.layoutMode === 1 ? parent.width / 2 : 1
            height: parent.height
            spacing: 12
            clip: true

            Rectangle {
                objectName: "recycleButton"
                width: 72; height: 72; radius: 36
                color: "#e8f3e6"; border.color: "#3d8b37"; border.width: 3
                Text { anchors.centerIn: parent; text: "\u267B"; font.pixelSize: 38; color: "#3d8b37" }
            }
            Rectangle {
                objectName: "shareButton"
                width: 72; height: 72; radius: 36
                color: "#e6eef8"; border.color: "#2f6db5"; border.width: 3
                Text { anchors.centerIn: parent; text: "\u21AA"; font.pixelSize: 34; color: "#2f6db5" }
            }
        }

        Item {
            objectName: "middleGridRightColumn"
            x: root.layoutMode === 1 ? parent.width / 2 : 1
            width: parent.width - x
            height: parent.height

            Rectangle {
                objectName: "buyButton"
                anchors.fill: parent
                radius: 14
                color: "#f6b21b"; border.color: "#a66a00"; border.width: 3
                Text {
                    objectName: "buyButtonText"
                    anchors.centerIn: parent
                    width: parent.width - 16
                    horizontalAlignment: Text.AlignHCenter
                    fontSizeMode: Text.HorizontalFit
                    minimumPixelSize: 14
                    font.pixelSize: 26; font.bold: true; color: "white"
                    style: Text.Outline; styleColor: "#a66a00"
                }
            }
            Rectangle {
                objectName: "multiButton"
                anchors.fill: parent
                radius: 14
                color: "#2f9be0"; border.color: "#1b5f8c"; border.width: 3
                Text {
                    objectName: "multiButtonText"
                    anchors.centerIn: parent
                    width: parent.width - 16
                    horizontalAlignment: Text.AlignHCenter
                    fontSizeMode: Text.HorizontalFit
                    minimumPixelSize: 14
                    font.pixelSize: 26; font.bold: true; color: "white"
                }
            }
            Column {
                objectName: "downloadProgressLayout"
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width
                spacing: 8
                Text {
                    objectName: "downloadStatusTextBlock"
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    font.pixelSize: 22
                    color: root.darkTheme ? "black" : "white"
                }
                Rectangle {
                    objectName: "downloadProgressBar"
                    property real progress: 0
                    width: parent.width; height: 18; radius: 9
                    color: "#33000000"; border.color: "#66000000"
                    Rectangle {
                        width: Math.max(height, parent.width * parent.progress); height: parent.height; radius: 9
                        color: "#4cc24c"
                    }
                }
            }
            Item {
                objectName: "selectedButtonLayout"
                anchors.fill: parent
                Rectangle {
                    objectName: "selectedButtonOn"
                    anchors.centerIn: parent
                    width: 150; height: 64; radius: 32
                    color: "#4cc24c"; border.color: "#2a7a2a"; border.width: 3
                    Rectangle { x: parent.width - width - 6; y: 6; width: 52; height: 52; radius: 26; color: "white" }
                    Text { x: 22; anchors.verticalCenter: parent.verticalCenter; text: "ON"; font.pixelSize: 22; font.bold: true; color: "white" }
                }
                Rectangle {
                    objectName: "selectedButtonOff"
                    anchors.centerIn: parent
                    width: 150; height: 64; radius: 32
                    color: "#b9b9b9"; border.color: "#7a7a7a"; border.width: 3
                    Rectangle { x: 6; y: 6; width: 52; height: 52; radius: 26; color: "white" }
                    Text { x: parent.width - width - 22; anchors.verticalCenter: parent.verticalCenter; text: "OFF"; font.pixelSize: 22; font.bold: true; color: "white" }
                }
            }
        }
    }
}

// One postcard page: the picture filling the page's height, centred and cut at the
// sides, and the greeting's text area placed over it by code. While the greeting is
// being edited a light frame shows where it may go.
import QtQuick
import QtQuick.Controls.Basic
import Runtime.Xaml 1.0

XGrid {
    objectName: "RootElement"
    background: "white"
    clip: true

    Image {
        objectName: "PostcardElement"
        fillMode: Image.PreserveAspectCrop
    }
    Item {
        TextArea {
            objectName: "TextboxElement"
            wrapMode: TextEdit.WrapAtWordBoundaryOrAnywhere
            horizontalAlignment: TextEdit.AlignHCenter
            verticalAlignment: TextEdit.AlignVCenter
            color: "#3a2a1e"
            selectedTextColor: "white"
            selectionColor: "#4a90d9"
            background: Rectangle {
                radius: 8
                color: parent.activeFocus ? "#59ffffff" : "transparent"
                border.color: parent.activeFocus ? "#b3ffffff" : "transparent"
                border.width: 2
            }
            selectByMouse: true
        }
    }
}

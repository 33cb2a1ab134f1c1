// The wardrobe page: one panel that holds the wardrobe's screens.
import QtQuick

Rectangle {
    objectName: "LayoutRoot"
    color: "#f4f6fa"
    // The wide screens need this much width for the header and the two lists side by
    // side; in a narrower window they are laid out at this width and scaled down to fit,
    // so nothing overlaps or leaves the window.
    readonly property real layoutWidth: Math.max(width, 1152)
    readonly property real fit: width > 0 ? width / layoutWidth : 1

    Item {
        objectName: "ParentViewGroup"
        width: parent.layoutWidth
        height: parent.height / parent.fit
        scale: parent.fit
        transformOrigin: Item.TopLeft
        clip: true
    }
}

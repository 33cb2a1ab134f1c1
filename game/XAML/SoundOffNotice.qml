// The line that says the sound is off: white on a dark rounded band, as the food offer
// says there is no free food; it takes no touches.
import QtQuick
import Runtime.Xaml 1.0

XGrid {
    objectName: "Root"
    width: 280

    Rectangle {
        objectName: "Band"
        color: "#b3000000"
        radius: 8
        Xaml.hitTestVisible: false
    }
    TextBlock {
        objectName: "NoticeText"
        foreground: "white"
        fontSize: 13
        fontWeight: 700
        wrap: true
        textAlignment: TextBlock.Center
        width: 264
        Xaml.margin: 8
        Xaml.hitTestVisible: false
    }
}

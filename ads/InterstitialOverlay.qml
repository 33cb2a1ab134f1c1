// A full-screen interstitial ad: the picture fitted on black, a round close button in
// the top right corner, and a small "Ad" tag in the top left.
import QtQuick
import Runtime.Xaml 1.0

XGrid {
    objectName: "LayoutRoot"
    background: "black"

    Image {
        objectName: "AdImage"
        fillMode: Image.PreserveAspectFit
        asynchronous: false
        Xaml.margin: 0
    }

    XGrid {
        objectName: "AdTag"
        width: 34
        height: 20
        Xaml.horizontalAlignment: Xaml.Start
        Xaml.verticalAlignment: Xaml.Start
        Xaml.margin: 10
        Xaml.hitTestVisible: false
        background: "#b0000000"
        Text {
            Xaml.horizontalAlignment: Xaml.Center
            Xaml.verticalAlignment: Xaml.Center
            text: "Ad"
            color: "white"
            font.pixelSize: 13
            font.bold: true
        }
    }

    XGrid {
        objectName: "CloseButton"
        width: 44
        height: 44
        Xaml.horizontalAlignment: Xaml.End
        Xaml.verticalAlignment: Xaml.Start
        Xaml.margin: 10
        background: "transparent"
        Rectangle {
            radius: width / 2
            color: "#d0202020"
            border.color: "white"
            border.width: 2
        }
        Text {
            Xaml.horizontalAlignment: Xaml.Center
            Xaml.verticalAlignment: Xaml.Center
            text: "\u2715"
            color: "white"
            font.pixelSize: 22
            font.bold: true
        }
    }
}

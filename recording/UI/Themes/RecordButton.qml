// Default look of RecordButton: the idle picture, the two blink pictures in its place while
// recording, and the count-down label over the button's top edge. The pictures let presses
// through to "RootGrid". The label's size, font, offset and layer come from the button
// (a style sets them); unset ones take the values here.
import QtQuick
import Runtime.Xaml 1.0

XGrid {
    objectName: "RootGrid"
    background: "transparent"

    Image {
        objectName: "backgroundImage"
        fillMode: Image.PreserveAspectFit
        Xaml.hitTestVisible: false
    }
    Image {
        id: pressedImage
        objectName: "pressedImage"
        fillMode: Image.PreserveAspectFit
        visible: false
        Xaml.hitTestVisible: false
    }
    Image {
        objectName: "recorderState1"
        fillMode: Image.PreserveAspectFit
        visible: false
        Xaml.hitTestVisible: false
    }
    Image {
        objectName: "recorderState2"
        fillMode: Image.PreserveAspectFit
        visible: false
        Xaml.hitTestVisible: false
    }

    XGrid {
        objectName: "timerRootElement"
        visible: false
        z: control.timerZIndex > 0 ? control.timerZIndex : 1
        width: control.timerWidth > 0 ? control.timerWidth : 52
        height: control.timerHeight > 0 ? control.timerHeight : 36
        Xaml.horizontalAlignment: Xaml.Center
        Xaml.verticalAlignment: Xaml.Start
        Xaml.leftMargin: control.timerMarginLeft
        Xaml.topMargin: control.timerMarginTop + (control.timerVerticalOffset !== 0 ? control.timerVerticalOffset : -height / 2)
        Xaml.rightMargin: control.timerMarginRight
        Xaml.bottomMargin: control.timerMarginBottom
        Xaml.hitTestVisible: false

        Rectangle {
            anchors.fill: parent
            visible: control.timerBackgroundVisible
            radius: control.timerBorderRadius > 0 ? control.timerBorderRadius : height / 2
            color: "#d0202020"
            border.color: "#e03b30"
            border.width: 2
        }
        NinePatchButton {
            objectName: "timerNinePatch"
            foreground: "white"
            fontSize: control.timerFontSize > 0 ? control.timerFontSize : 24
            Xaml.hitTestVisible: false
        }
    }

    StateGroup {
        objectName: "CommonStates"
        states: [ State { name: "Normal" },
                  State { name: "Pressed"; PropertyChanges { target: pressedImage; visible: true } } ]
    }
}

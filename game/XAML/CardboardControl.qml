// The cardboard sign: it slides in from the left edge, wiggles and slides back.
import QtQuick
import Runtime.Xaml 1.0

XGrid {
    objectName: "Container"
    width: 150
    height: 120

    Item {
        id: position
        objectName: "CardboardPosition"
        width: 150
        height: 120
        x: -160
        Image {
            id: sign
            objectName: "CardboardRotation"
            anchors.fill: parent
            source: "image://vx/Assets/cardboard.png"
            fillMode: Image.PreserveAspectFit
            transformOrigin: Item.Bottom
        }
    }
    Item { objectName: "CardboardScale"; visible: false }

    XStoryboard {
        objectName: "SlideIn"
        XDoubleAnimation { target: position; property: "x"; from: -160; to: 0; duration: 500
                           easing.type: Easing.OutBack }
    }
    XStoryboard {
        objectName: "Wiggle"
        XDoubleAnimation { target: sign; property: "rotation"; from: 0; to: 8; duration: 250 }
    }
    XStoryboard {
        objectName: "HalfWiggle"
        XDoubleAnimation { target: sign; property: "rotation"; from: 8; to: -6; duration: 400 }
    }
    XStoryboard {
        objectName: "WiggleReturn"
        XDoubleAnimation { target: sign; property: "rotation"; from: -6; to: 0; duration: 250 }
        XDoubleAnimation { target: position; property: "x"; from: 0; to: -160; duration: 500 }
    }

    StateGroup {
        objectName: "SizeStates"
        states: [ State { name: "small"; PropertyChanges { target: position; scale: 0.8 } },
                  State { name: "middle"; PropertyChanges { target: position; scale: 0.9 } },
                  State { name: "large" } ]
    }
}

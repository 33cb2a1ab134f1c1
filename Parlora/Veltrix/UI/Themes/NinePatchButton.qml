// Default look of NinePatchButton: the backgrounds stacked (the pressed one shown while
// pressed, the disabled one while disabled), the icon and the text over them.
import QtQuick
import Runtime.Xaml 1.0

XGrid {
    objectName: "RootGrid"
    background: "transparent"

    NinePatchImage { objectName: "backgroundNormal"; Xaml.hitTestVisible: false }
    NinePatchImage { id: pressed; objectName: "backgroundPressed"; visible: false; Xaml.hitTestVisible: false }
    NinePatchImage { objectName: "backgroundDisabled"; visible: !control.enabled; Xaml.hitTestVisible: false }

    Image {
        objectName: "iconImage"
        source: control.iconSource
        visible: source != ""
        fillMode: Image.PreserveAspectFit
        Xaml.horizontalAlignment: control.horizontalIconAlignment
        Xaml.verticalAlignment: control.verticalIconAlignment
        Xaml.hitTestVisible: false
    }

    Viewbox {
        objectName: "textViewbox"
        stretch: Viewbox.None
        Xaml.horizontalAlignment: control.horizontalTextAlignment
        Xaml.verticalAlignment: control.verticalTextAlignment
        Xaml.hitTestVisible: false
        Text {
            objectName: "text"
            text: control.text
            horizontalAlignment: control.textAlignment
            color: control.foreground
            font.family: Fonts.family(control.fontFamily)
            font.pixelSize: control.fontSize
            font.weight: control.fontWeight
        }
    }

    StateGroup {
        objectName: "CommonStates"
        states: [ State { name: "Normal" },
                  State { name: "Pressed"; PropertyChanges { target: pressed; visible: true } } ]
    }
}

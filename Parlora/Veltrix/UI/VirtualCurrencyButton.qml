// The currency counter button: the picture with the balance over its right part.
import QtQuick
import Runtime.Xaml 1.0

Viewbox {
    objectName: "LayoutRoot"

    XGrid {
        width: 160
        height: 64
        background: "transparent"

        Image {
            objectName: "ButtonImage"
            source: control.source
            fillMode: Image.PreserveAspectFit
            Xaml.hitTestVisible: false
        }
        XGrid {
            objectName: "CurrencyCounter"
            Xaml.hitTestVisible: false
            TextBlock {
                objectName: "NumberTextBlock"
                foreground: "white"
                fontSize: 26
                Xaml.horizontalAlignment: Xaml.End
                Xaml.verticalAlignment: Xaml.Center
                Xaml.rightMargin: 18
            }
        }
    }
}

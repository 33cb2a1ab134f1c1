// The currency counter on a nine-patch label; the coin styles move it for the coin look.
import QtQuick
import Runtime.Xaml 1.0

Viewbox {
    objectName: "LayoutRoot"

    XStyle { key: "VCOverlayCounterCoin"; setters: ({ "Xaml.margin": 4 }) }
    XStyle { key: "VCOverlayCounterCoinLandscape"; setters: ({ "Xaml.margin": 2 }) }
    XStyle { key: "VCOverlayNinePatchCoin"; setters: ({ "fontSize": 24 }) }
    XStyle { key: "VCOverlayNinePatchCoinLandscape"; setters: ({ "fontSize": 20 }) }

    XGrid {
        objectName: "CurrencyCounter"
        width: 140
        height: 56

        NinePatchButton {
            objectName: "NumberNinePatchButton"
            width: 140
            height: 56
            foreground: "white"
            fontSize: 26
            Xaml.hitTestVisible: false
        }
    }
}

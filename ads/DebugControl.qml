// The testers' ad panel at the bottom of the page: a handle that minimizes it, the
// buttons, and the list of ad events in their colours. The provider picker covers the
// list while it is open.
import QtQuick
import Runtime.Xaml 1.0

XGrid {
    objectName: "LayoutRoot"
    rows: ["25", "Auto", "*"]
    background: "#cc101418"

    XGrid {
        objectName: "gridMinimize"
        background: "#ff2a3440"
        TextBlock {
            text: "Ads debug"
            foreground: "#ffffff"
            fontSize: 14
            Xaml.verticalAlignment: Xaml.Center
            Xaml.leftMargin: 8
            Xaml.hitTestVisible: false
        }
    }

    StackPanel {
        Xaml.row: 1
        orientation: StackPanel.Horizontal
        background: "#dde3ea"
        XButton { objectName: "btnMinimize"; content: "_"; fontSize: 13; width: 40; Xaml.margin: 3 }
        XCheckBox { objectName: "tglTesting"; content: "Testing"; fontSize: 13; Xaml.margin: 3 }
        XButton { objectName: "btnBannerProviders"; content: "Banners"; fontSize: 13; Xaml.margin: 3 }
        XButton { objectName: "btnInterstitialProviders"; content: "Interstitials"; fontSize: 13; Xaml.margin: 3 }
    }

    ListView {
        objectName: "lbxLog"
        Xaml.row: 2
        Xaml.margin: 4
        clip: true
        model: control.messages
        delegate: Text {
            width: ListView.view ? ListView.view.width : 0
            text: fullText
            color: brush
            font.pixelSize: 12
            wrapMode: Text.Wrap
        }
    }

    XGrid {
        objectName: "griProviders"
        Xaml.row: 2
        rows: ["*", "Auto"]
        background: "#f0202830"
        StackPanel { objectName: "stpProviders"; Xaml.margin: 8; background: "#dde3ea" }
        StackPanel {
            Xaml.row: 1
            orientation: StackPanel.Horizontal
            Xaml.horizontalAlignment: Xaml.End
            XButton { objectName: "btnProvidersOk"; content: "OK"; fontSize: 13; Xaml.margin: 4 }
            XButton { objectName: "btnProvidersCancel"; content: "Cancel"; fontSize: 13; Xaml.margin: 4 }
        }
    }
}

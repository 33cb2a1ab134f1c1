// A web page over the whole window, with a progress ring in its middle until it has loaded.
import QtQuick
import Runtime.Xaml 1.0

XGrid {
    objectName: "LayoutRoot"

    XGrid {
        objectName: "WebViewContainer"
        background: "#ffffff"
    }
    ProgressRing {
        objectName: "ProgressRing"
        isActive: true
        width: 60
        height: 60
        Xaml.horizontalAlignment: Xaml.Center
        Xaml.verticalAlignment: Xaml.Center
    }
}

// The banner strip: the banner (two containers taking turns, each clipped to the
// banner's size) and the small "ad" label, below the banner when the strip hangs from
// the top of the page and above it when docked at the bottom. The banner grid slides
// in and out through its translation.
import QtQuick
import Runtime.Xaml 1.0

XGrid {
    objectName: "LayoutRoot"
    width: control.bannerWidth
    height: control.bannerHeight + control.labelHeight
    clip: true

    XGrid {
        objectName: "BannerGridRoot"
        width: control.bannerWidth
        height: control.bannerHeight + control.labelHeight

        XGrid {
            objectName: "ClipGrid1"
            width: control.bannerWidth
            height: control.bannerHeight
            Xaml.verticalAlignment: control.docked ? Xaml.End : Xaml.Start
            background: control.invisibleClipGrid ? "transparent" : "black"
            clip: true
            XGrid { objectName: "BannerContainer1" }
        }
        XGrid {
            objectName: "ClipGrid2"
            width: control.bannerWidth
            height: control.bannerHeight
            Xaml.verticalAlignment: control.docked ? Xaml.End : Xaml.Start
            background: control.invisibleClipGrid ? "transparent" : "black"
            clip: true
            XGrid { objectName: "BannerContainer2" }
        }
        Image {
            objectName: "Label"
            width: control.labelWidth
            height: control.labelHeight
            source: control.labelSource
            visible: control.labelVisible
            Xaml.verticalAlignment: control.docked ? Xaml.Start : Xaml.End
            Xaml.horizontalAlignment: Xaml.End
            Xaml.rightMargin: 4
        }
    }
}

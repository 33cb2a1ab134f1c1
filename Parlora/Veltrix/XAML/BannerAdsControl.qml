// A banner strip 40 units high: the banner picture covering the strip, centred, what
// overflows it cut off.
import QtQuick
import Runtime.Xaml 1.0

XGrid {
    objectName: "LayoutRoot"
    clip: true

    // The strip's height is the picture's: a taller picture must not make the strip grow.
    Image {
        objectName: "BannerImage"
        height: 40
    }
}

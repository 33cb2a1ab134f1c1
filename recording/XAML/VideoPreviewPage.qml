// The page of a video file: one player filling it.
import QtQuick
import Runtime.Xaml 1.0

XGrid {
    objectName: "LayoutRoot"
    background: "black"

    VideoPreviewControl { objectName: "PreviewControl" }
}

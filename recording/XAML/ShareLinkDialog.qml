// After an upload: the video icon, the notification text and a share row ("copy link"
// text and the share button) on the full-screen dialog background, with a close button.
import QtQuick
import Runtime.Xaml 1.0

XGrid {
    objectName: "LayoutRoot"
    background: "#cc203040"

    Image { objectName: "BackgroundImage"; fillMode: Image.PreserveAspectCrop; Xaml.hitTestVisible: false }

    StackPanel {
        objectName: "ContentStackPanel"
        width: 320
        Xaml.horizontalAlignment: Xaml.Center
        Xaml.verticalAlignment: Xaml.Center

        Image {
            objectName: "IconElement"
            width: 120
            height: 120
            fillMode: Image.PreserveAspectFit
            Xaml.horizontalAlignment: Xaml.Center
        }
        TextBlock {
            objectName: "NotificationTextElement"
            foreground: "white"
            fontSize: 26
            fontWeight: 600
            wrap: true
            textAlignment: TextBlock.Center
            Xaml.margin: 12
        }
        TextBlock {
            objectName: "ShareLinkTextElement"
            foreground: "white"
            fontSize: 18
            wrap: true
            textAlignment: TextBlock.Center
            Xaml.topMargin: 12
            Xaml.bottomMargin: 6
        }
        NinePatchButton {
            objectName: "ShareLinkButton"
            height: 64
            fontSize: 24
            background: "#4a90d9"
            foreground: "white"
        }
    }

    ImageButton {
        objectName: "CloseButton"
        width: 44
        height: 44
        Xaml.horizontalAlignment: Xaml.End
        Xaml.verticalAlignment: Xaml.Start
        Xaml.margin: 12
    }
}

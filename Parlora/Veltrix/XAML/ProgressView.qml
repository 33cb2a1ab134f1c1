// The progress popup: an icon, the progress or completion text, the masked progress bar
// and a close button over the full-screen dialog background. The icon, texts and bar sit
// on a panel of the theme's dark accent, so that the theme's light text stays readable
// whatever the full-screen picture looks like (the app's own is light).
import QtQuick
import Runtime.Xaml 1.0

XGrid {
    id: root
    objectName: "Root"
    background: "#cc203040"

    Image { objectName: "BackgroundImageElement"; fillMode: Image.PreserveAspectCrop; Xaml.hitTestVisible: false }

    StateGroup {
        objectName: "DeviceType"
        states: [
            // Never wider than the window, down to the app's narrowest.
            State { name: "phone"; PropertyChanges { target: body; width: Math.max(0, Math.min(340, root.width - 32)) } },
            State { name: "desktop"; PropertyChanges { target: body; width: Math.max(0, Math.min(520, root.width - 32)) } }
        ]
        transitions: [ Transition { NumberAnimation { property: "width"; duration: 200 } } ]
    }

    StackPanel {
        id: body
        objectName: "Body"
        width: 340
        background: Theme.darkAccentThemeColor
        Xaml.horizontalAlignment: Xaml.Center
        Xaml.verticalAlignment: Xaml.Center

        Image { objectName: "IconElement"; width: 96; height: 96; Xaml.horizontalAlignment: Xaml.Center; Xaml.margin: 16; Xaml.bottomMargin: 4 }
        TextBlock {
            objectName: "ProgressTextElement"
            foreground: "white"
            fontSize: 22
            fontWeight: 600
            wrap: true
            textAlignment: TextBlock.Center
            Xaml.margin: 20
            Xaml.topMargin: 4
        }
        TextBlock {
            objectName: "CompleteTextElement"
            foreground: "white"
            fontSize: 22
            fontWeight: 600
            wrap: true
            textAlignment: TextBlock.Center
            Xaml.margin: 20
            Xaml.topMargin: 4
            visible: false
        }
        MaskedProgressBar { objectName: "ProgressBarElement"; Xaml.margin: 16; visible: false }
    }
    ImageButton {
        objectName: "CloseButtonElement"
        width: 44
        height: 44
        Xaml.horizontalAlignment: Xaml.End
        Xaml.verticalAlignment: Xaml.Start
        Xaml.margin: 12
    }
}

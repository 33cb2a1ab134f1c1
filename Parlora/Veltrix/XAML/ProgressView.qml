// The progress popup: an icon, the progress or completion text, the masked progress bar
// and a close button over the full-screen dialog background.
import QtQuick
import Runtime.Xaml 1.0

XGrid {
    objectName: "Root"
    background: "#cc203040"

    Image { objectName: "BackgroundImageElement"; fillMode: Image.PreserveAspectCrop; Xaml.hitTestVisible: false }

    StateGroup {
        objectName: "DeviceType"
        states: [
            State { name: "phone"; PropertyChanges { target: body; width: 340 } },
            State { name: "desktop"; PropertyChanges { target: body; width: 520 } }
        ]
        transitions: [ Transition { NumberAnimation { property: "width"; duration: 200 } } ]
    }

    StackPanel {
        id: body
        objectName: "Body"
        width: 340
        Xaml.horizontalAlignment: Xaml.Center
        Xaml.verticalAlignment: Xaml.Center

        Image { objectName: "IconElement"; width: 96; height: 96; Xaml.horizontalAlignment: Xaml.Center }
        TextBlock {
            objectName: "ProgressTextElement"
            foreground: "white"
            fontSize: 22
            fontWeight: 600
            wrap: true
            textAlignment: TextBlock.Center
            Xaml.margin: 12
        }
        TextBlock {
            objectName: "CompleteTextElement"
            foreground: "white"
            fontSize: 22
            fontWeight: 600
            wrap: true
            textAlignment: TextBlock.Center
            Xaml.margin: 12
            visible: false
        }
        MaskedProgressBar { objectName: "ProgressBarElement"; height: 28; Xaml.margin: 12; visible: false }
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

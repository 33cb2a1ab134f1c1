// The upload form: the video icon, a title box and a description box on their input
// backgrounds, the upload button, and a close button, over the full-screen dialog
// background. "phone" and "desktop" size the column; code sets the description's height.
import QtQuick
import Runtime.Xaml 1.0

XGrid {
    objectName: "LayoutRoot"
    background: "#cc203040"

    Image { objectName: "BackgroundImage"; fillMode: Image.PreserveAspectCrop; Xaml.hitTestVisible: false }

    StateGroup {
        objectName: "DeviceType"
        states: [
            State { name: "phone"; PropertyChanges { target: popupMain; width: 320 } },
            State { name: "desktop"; PropertyChanges { target: popupMain; width: 440 } }
        ]
    }

    XGrid {
        id: popupMain
        objectName: "PopupMain"
        width: 320
        Xaml.horizontalAlignment: Xaml.Center
        Xaml.verticalAlignment: Xaml.Center

        StackPanel {
            objectName: "ContentStackPanel"

            Image {
                objectName: "IconElement"
                width: 96
                height: 96
                fillMode: Image.PreserveAspectFit
                Xaml.horizontalAlignment: Xaml.Center
                Xaml.bottomMargin: 12
            }
            TextBlock {
                objectName: "TitleTextElement"
                foreground: "white"
                fontSize: 20
                fontWeight: 600
                Xaml.bottomMargin: 4
            }
            XGrid {
                objectName: "TitleGrid"
                height: 52
                background: "#26ffffff"
                NinePatchImage { objectName: "TitleBackgroundElement"; Xaml.hitTestVisible: false }
                TextBox {
                    objectName: "TitleInputElement"
                    fontSize: 18
                    Xaml.margin: 6
                    Xaml.verticalAlignment: Xaml.Center
                }
            }
            TextBlock {
                objectName: "DescriptionTextElement"
                foreground: "white"
                fontSize: 20
                fontWeight: 600
                Xaml.topMargin: 12
                Xaml.bottomMargin: 4
            }
            XGrid {
                objectName: "DescriptionGrid"
                height: 115
                background: "#26ffffff"
                NinePatchImage { objectName: "DescriptionBackgroundElement" }
                MultiLineTextBox {
                    objectName: "DescriptionInputElement"
                    fontSize: 18
                    Xaml.margin: 6
                }
            }
            NinePatchButton {
                objectName: "UploadButton"
                height: 64
                fontSize: 24
                background: "#d9534f"
                foreground: "white"
                Xaml.topMargin: 20
            }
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

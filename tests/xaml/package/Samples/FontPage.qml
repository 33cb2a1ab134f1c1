// A page whose texts name no font of their own, and one text that names its family.
import QtQuick
import Runtime.Xaml 1.0

StackPanel {
    TextBlock { objectName: "Block"; text: "Rough play"; fontSize: 20 }
    TextBlock { objectName: "Bold"; text: "Settings"; fontSize: 20; fontWeight: 800 }
    XCheckBox { objectName: "Check"; content: "Notifications" }
    XButton { objectName: "Button"; content: "Back" }
    TextBox { objectName: "Box"; text: "UID" }
    Text { objectName: "Plain"; text: "Share to" }
    TextBlock { objectName: "Named"; text: "Own face"; fontFamily: "DejaVu Sans" }
}

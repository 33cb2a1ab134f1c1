// A page of the standard controls and text pieces, for the control tests and the
// screenshot gallery.
import QtQuick
import Runtime.Xaml 1.0

XGrid {
    id: root
    objectName: "GalleryRoot"
    background: "#f4f1ea"
    rows: ["Auto", "Auto", "Auto", "Auto", "Auto", "Auto", "*"]
    columns: ["*", "*"]

    XStoryboard {
        objectName: "BannerFadeIn"
        speedRatio: 2
        XDoubleAnimation { target: banner; property: "opacity"; from: 0; to: 1; duration: 400 }
    }

    TextBlock {
        objectName: "Title"
        Xaml.columnSpan: 2
        Xaml.margin: 12
        fontFamily: "ms-appx:///Assets/Fonts/ExpresswayCdExtraBold.ttf#Expressway"
        fontSize: 34
        foreground: Theme.darkAccentThemeColor
        text: "Mimblet controls"
    }

    TextBlock {
        objectName: "Body"
        Xaml.row: 1
        Xaml.columnSpan: 2
        Xaml.leftMargin: 12
        Xaml.rightMargin: 12
        fontFamily: "ms-appx:///Assets/Fonts/ExpresswayCdSemiBold.ttf#Expressway"
        fontSize: 18
        foreground: "#323232"
        wrap: true
        lineHeight: 26
        selectable: true
        Run { text: "Collect " }
        InlineImage { source: "image://vx/coin"; width: 20; height: 20 }
        Run { text: " coins by playing every day. Read the " }
        Hyperlink { objectName: "TermsLink"; text: "terms of use"; navigateUri: "https://example.org/terms"; foreground: "#1060c0" }
        Run { text: " before you buy anything." }
    }

    TextBox {
        objectName: "NameBox"
        Xaml.row: 2
        Xaml.columnSpan: 2
        Xaml.margin: 12
        placeholderText: "Your name"
    }

    XButton { objectName: "OkButton"; Xaml.row: 3; Xaml.margin: 12; content: "OK" }
    XCheckBox { objectName: "MuteBox"; Xaml.row: 3; Xaml.column: 1; Xaml.margin: 12; content: "Mute" }

    XComboBox {
        objectName: "LanguageBox"
        Xaml.row: 4
        Xaml.margin: 12
        Xaml.verticalAlignment: Xaml.Start
        items: ["English", "Deutsch", "Nederlands"]
    }
    TimePicker {
        objectName: "AlarmPicker"
        Xaml.row: 4
        Xaml.column: 1
        Xaml.margin: 12
        Xaml.horizontalAlignment: Xaml.Center
    }

    ProgressRing { objectName: "Busy"; Xaml.row: 5; Xaml.margin: 12; Xaml.horizontalAlignment: Xaml.Center; isActive: true }
    Rectangle {
        id: banner
        objectName: "Banner"
        Xaml.row: 5
        Xaml.column: 1
        Xaml.margin: 12
        color: "#4060c0"
        opacity: 0
    }

    Flickable {
        objectName: "Scroller"
        Xaml.row: 6
        Xaml.columnSpan: 2
        Xaml.margin: 12
        clip: true
        contentWidth: width
        contentHeight: list.height
        Column {
            id: list
            width: parent.width
            Repeater {
                model: 20
                Rectangle { width: list.width; height: 40; color: index % 2 ? "#d8d0c0" : "#e8e0d0" }
            }
        }
    }
}
